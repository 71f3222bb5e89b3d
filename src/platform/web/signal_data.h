#pragma once

// Connecting a GObject signal's handler together with data of its own, which lives as long as the connection.

#include <memory>

#include <glib-object.h>

template <typename Data>
gulong ConnectWithData(gpointer instance, const char* signal, GCallback handler, std::unique_ptr<Data> data)
{
    return g_signal_connect_data(
        instance, signal, handler, data.release(), [](gpointer owned, GClosure*) { delete static_cast<Data*>(owned); },
        GConnectFlags(0));
}
