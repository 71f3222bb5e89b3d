#include "platform/web/engine_watch.h"

#include <glib.h>

void EngineWatch::StartOnce(std::chrono::milliseconds time)
{
    Stop();
    // Below the priority at which the engine dispatches what its processes sent.
    source_ = g_timeout_add_full(G_PRIORITY_DEFAULT_IDLE, static_cast<guint>(time.count()), &EngineWatch::OnRanOut,
                                 this, nullptr);
}

void EngineWatch::Stop()
{
    if (source_ != 0)
        g_source_remove(source_);
    source_ = 0;
}

int EngineWatch::OnRanOut(void* data)
{
    auto* watch = static_cast<EngineWatch*>(data);
    watch->source_ = 0;
    watch->ranOut_();
    return G_SOURCE_REMOVE;
}
