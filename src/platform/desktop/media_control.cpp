#include "platform/desktop/media_control.h"

#include "common/session_bus.h"

#include <cstring>
#include <unistd.h>
#include <utility>
#include <vector>

#include <gio/gio.h>

namespace {

constexpr const char* ObjectPath = "/org/mpris/MediaPlayer2";
constexpr const char* RootInterface = "org.mpris.MediaPlayer2";
constexpr const char* PlayerInterface = "org.mpris.MediaPlayer2.Player";
constexpr const char* NoTrack = "/org/mpris/MediaPlayer2/TrackList/NoTrack";

constexpr const char* Introspection = R"(<node>
  <interface name="org.mpris.MediaPlayer2">
    <method name="Raise"/>
    <method name="Quit"/>
    <property name="CanQuit" type="b" access="read"/>
    <property name="CanRaise" type="b" access="read"/>
    <property name="HasTrackList" type="b" access="read"/>
    <property name="Identity" type="s" access="read"/>
    <property name="DesktopEntry" type="s" access="read"/>
    <property name="SupportedUriSchemes" type="as" access="read"/>
    <property name="SupportedMimeTypes" type="as" access="read"/>
  </interface>
  <interface name="org.mpris.MediaPlayer2.Player">
    <method name="Next"/>
    <method name="Previous"/>
    <method name="Pause"/>
    <method name="PlayPause"/>
    <method name="Stop"/>
    <method name="Play"/>
    <method name="Seek"><arg direction="in" name="Offset" type="x"/></method>
    <method name="SetPosition">
      <arg direction="in" name="TrackId" type="o"/><arg direction="in" name="Position" type="x"/>
    </method>
    <method name="OpenUri"><arg direction="in" name="Uri" type="s"/></method>
    <signal name="Seeked"><arg name="Position" type="x"/></signal>
    <property name="PlaybackStatus" type="s" access="read"/>
    <property name="Rate" type="d" access="read"/>
    <property name="Metadata" type="a{sv}" access="read"/>
    <property name="Volume" type="d" access="read"/>
    <property name="Position" type="x" access="read"/>
    <property name="MinimumRate" type="d" access="read"/>
    <property name="MaximumRate" type="d" access="read"/>
    <property name="CanGoNext" type="b" access="read"/>
    <property name="CanGoPrevious" type="b" access="read"/>
    <property name="CanPlay" type="b" access="read"/>
    <property name="CanPause" type="b" access="read"/>
    <property name="CanSeek" type="b" access="read"/>
    <property name="CanControl" type="b" access="read"/>
  </interface>
</node>)";

const char* StatusName(MediaControlState::Status status)
{
    switch (status) {
    case MediaControlState::Status::Playing:
        return "Playing";
    case MediaControlState::Status::Paused:
        return "Paused";
    default:
        return "Stopped";
    }
}

GVariant* Metadata(const MediaControlState& state)
{
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
    const std::string track =
        state.track > 0 ? "/io/github/series_player/episode/" + std::to_string(state.track) : NoTrack;
    g_variant_builder_add(&builder, "{sv}", "mpris:trackid", g_variant_new_object_path(track.c_str()));
    if (!state.title.empty())
        g_variant_builder_add(&builder, "{sv}", "xesam:title", g_variant_new_string(state.title.c_str()));
    return g_variant_builder_end(&builder);
}

GVariant* EmptyStrings()
{
    return g_variant_new_strv(nullptr, 0);
}

} // namespace

struct MediaControl::Bus
{
    std::string identity;
    std::string desktopEntry;
    MediaControlActions actions;
    MediaControlState state;
    GDBusNodeInfo* node = nullptr;
    GDBusConnection* connection = nullptr;
    std::vector<guint> registrations;
    guint owner = 0;

    GVariant* Property(const char* interface, const char* name) const
    {
        if (std::strcmp(interface, RootInterface) == 0) {
            if (std::strcmp(name, "CanQuit") == 0 || std::strcmp(name, "CanRaise") == 0)
                return g_variant_new_boolean(TRUE);
            if (std::strcmp(name, "HasTrackList") == 0)
                return g_variant_new_boolean(FALSE);
            if (std::strcmp(name, "Identity") == 0)
                return g_variant_new_string(identity.c_str());
            if (std::strcmp(name, "DesktopEntry") == 0)
                return g_variant_new_string(desktopEntry.c_str());
            return EmptyStrings();
        }
        if (std::strcmp(name, "PlaybackStatus") == 0)
            return g_variant_new_string(StatusName(state.status));
        if (std::strcmp(name, "Metadata") == 0)
            return Metadata(state);
        if (std::strcmp(name, "Position") == 0)
            return g_variant_new_int64(0);
        if (std::strcmp(name, "Rate") == 0 || std::strcmp(name, "Volume") == 0 ||
            std::strcmp(name, "MinimumRate") == 0 || std::strcmp(name, "MaximumRate") == 0)
            return g_variant_new_double(1.0);
        if (std::strcmp(name, "CanGoNext") == 0)
            return g_variant_new_boolean(state.canGoNext);
        if (std::strcmp(name, "CanGoPrevious") == 0)
            return g_variant_new_boolean(state.canGoPrevious);
        if (std::strcmp(name, "CanPlay") == 0)
            return g_variant_new_boolean(state.canPlay);
        if (std::strcmp(name, "CanPause") == 0)
            return g_variant_new_boolean(state.canPause);
        if (std::strcmp(name, "CanControl") == 0)
            return g_variant_new_boolean(TRUE);
        return g_variant_new_boolean(FALSE); // CanSeek
    }

    void Call(const char* method) const
    {
        const std::pair<const char*, const std::function<void()>*> calls[] = {
            {"Raise", &actions.raise}, {"Quit", &actions.quit},         {"PlayPause", &actions.playPause},
            {"Play", &actions.play},   {"Pause", &actions.pause},       {"Stop", &actions.stop},
            {"Next", &actions.next},   {"Previous", &actions.previous},
        };
        for (const auto& [name, action] : calls) {
            if (std::strcmp(method, name) == 0 && *action)
                (*action)();
        }
    }

    void Changed(const char* interface, const std::vector<const char*>& names) const
    {
        if (connection == nullptr || names.empty())
            return;
        GVariantBuilder changed;
        g_variant_builder_init(&changed, G_VARIANT_TYPE("a{sv}"));
        for (const char* name : names)
            g_variant_builder_add(&changed, "{sv}", name, Property(interface, name));
        g_dbus_connection_emit_signal(connection, nullptr, ObjectPath, "org.freedesktop.DBus.Properties",
                                      "PropertiesChanged", g_variant_new("(sa{sv}as)", interface, &changed, nullptr),
                                      nullptr);
    }
};

namespace {

void OnMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant*,
                  GDBusMethodInvocation* invocation, gpointer data)
{
    // Answered and sent first: Quit ends the program from inside the action.
    auto* bus = static_cast<MediaControl::Bus*>(data);
    g_dbus_method_invocation_return_value(invocation, nullptr);
    g_dbus_connection_flush_sync(bus->connection, nullptr, nullptr);
    bus->Call(method);
}

GVariant* OnGetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar* interface, const gchar* name,
                        GError**, gpointer data)
{
    return static_cast<MediaControl::Bus*>(data)->Property(interface, name);
}

const GDBusInterfaceVTable VTable = {OnMethodCall, OnGetProperty, nullptr, {}};

void RegisterObjects(GDBusConnection* connection, gpointer data)
{
    auto* bus = static_cast<MediaControl::Bus*>(data);
    bus->connection = G_DBUS_CONNECTION(g_object_ref(connection));
    for (GDBusInterfaceInfo** interface = bus->node->interfaces; *interface != nullptr; ++interface) {
        if (const guint id =
                g_dbus_connection_register_object(connection, ObjectPath, *interface, &VTable, bus, nullptr, nullptr))
            bus->registrations.push_back(id);
    }
}

} // namespace

MediaControl::MediaControl(std::string identity, std::string desktopEntry, MediaControlActions actions)
    : bus_(std::make_unique<Bus>())
{
    bus_->identity = std::move(identity);
    bus_->desktopEntry = std::move(desktopEntry);
    bus_->actions = std::move(actions);
    bus_->node = g_dbus_node_info_new_for_xml(Introspection, nullptr);
    // The desktop's bus, as the program found it at start; without one nothing is published.
    std::string address = SessionBusAddress();
    if (address.empty()) {
        gchar* found = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        address = found != nullptr ? found : "";
        g_free(found);
    }
    // No bus is started for it ("autolaunch:" would).
    GDBusConnection* connection = address.empty() || address.starts_with("autolaunch:")
                                      ? nullptr
                                      : g_dbus_connection_new_for_address_sync(
                                            address.c_str(),
                                            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                            nullptr, nullptr, nullptr);
    if (connection == nullptr)
        return;
    RegisterObjects(connection, bus_.get());
    bus_->owner = g_bus_own_name_on_connection(connection, BusName().c_str(), G_BUS_NAME_OWNER_FLAGS_NONE, nullptr,
                                               nullptr, nullptr, nullptr);
    g_object_unref(connection); // the bus keeps its own reference
}

MediaControl::~MediaControl()
{
    if (bus_->owner != 0)
        g_bus_unown_name(bus_->owner);
    if (bus_->connection != nullptr) {
        for (const guint id : bus_->registrations)
            g_dbus_connection_unregister_object(bus_->connection, id);
        g_object_unref(bus_->connection);
    }
    g_dbus_node_info_unref(bus_->node);
}

std::string MediaControl::BusName()
{
    return "org.mpris.MediaPlayer2.series_player.instance" + std::to_string(getpid());
}

void MediaControl::Show(const MediaControlState& state)
{
    const MediaControlState before = std::exchange(bus_->state, state);
    std::vector<const char*> changed;
    if (before.status != state.status)
        changed.push_back("PlaybackStatus");
    if (before.title != state.title || before.track != state.track)
        changed.push_back("Metadata");
    if (before.canPlay != state.canPlay)
        changed.push_back("CanPlay");
    if (before.canPause != state.canPause)
        changed.push_back("CanPause");
    if (before.canGoNext != state.canGoNext)
        changed.push_back("CanGoNext");
    if (before.canGoPrevious != state.canGoPrevious)
        changed.push_back("CanGoPrevious");
    bus_->Changed(PlayerInterface, changed);
}
