/*
 * Publishes the player as an MPRIS 2 object on the session bus through GIO and maps a
 * MediaControlState onto its properties. A property table and a method table drive everything: the
 * introspection XML is built from them, property reads look values up in them, and method calls go
 * through them to a PlayerCommand handed to the owner's callback. The constructor connects,
 * registers both interfaces and takes a bus name. Show stores the new state, then signals each
 * player-interface property whose printed value differs. The free functions use the same tables
 * without a bus, so their answers match what the bus sends.
 */
#include "platform/desktop/media_control.h"

#include "common/session_bus.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <unistd.h>
#include <utility>

#include <gio/gio.h>

namespace {

// Both interfaces are registered at this one path, and PropertiesChanged is sent from it.
constexpr const char* ObjectPath = "/org/mpris/MediaPlayer2";
constexpr const char* RootInterface = "org.mpris.MediaPlayer2";
constexpr const char* PlayerInterface = "org.mpris.MediaPlayer2.Player";
// MPRIS's track id for "no track", sent when no episode is current or its row is -1.
constexpr const char* NoTrack = "/org/mpris/MediaPlayer2/TrackList/NoTrack";

// What the properties are read from.
struct Values
{
    // All members are references, so a Values is built for one property read and must not outlive
    // the strings and state it points to.
    const std::string& identity;
    const std::string& desktopEntry;
    const MediaControlState& state;
    // Microseconds on MediaControlNow's clock; among the table's properties only Position reads
    // it.
    std::int64_t now; // when the values are read
};

GVariant* Boolean(bool value)
{
    return g_variant_new_boolean(value ? TRUE : FALSE);
}

const char* StatusName(MediaControlState::Status status)
{
    // Anything other than Playing or Paused reports as Stopped, one of the three values MPRIS
    // allows.
    switch (status) {
    case MediaControlState::Status::Playing:
        return "Playing";
    case MediaControlState::Status::Paused:
        return "Paused";
    default:
        return "Stopped";
    }
}

// An episode is current from its choice on, loading, playing, paused or failed: Play and Pause apply to it.
bool EpisodeCurrent(const MediaControlState& state)
{
    return !state.title.empty();
}

// Where the episode stands: it moves on while it plays, and no further than its end.
std::int64_t Position(const Values& v)
{
    const MediaControlState& state = v.state;
    // With no length the position always reads 0, whatever position holds.
    if (state.length <= 0)
        return 0;
    // Time only adds while playing, and never negatively. Example: position 10000000, positionAt
    // 5000000, now 8000000 while Playing gives 13000000; the same state Paused gives 10000000.
    const std::int64_t moved =
        state.status == MediaControlState::Status::Playing ? std::max<std::int64_t>(0, v.now - state.positionAt) : 0;
    // Kept within [0, length]: with length 60000000, a stale positionAt far in the past still
    // reads 60000000, not beyond.
    return std::clamp<std::int64_t>(state.position + moved, 0, state.length);
}

GVariant* Metadata(const MediaControlState& state)
{
    GVariantBuilder builder;
    // A dictionary of string to variant; a key is added only when there is a value for it.
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a{sv}"));
    // Row 3 of a current episode gives the object path ending in "/row/3"; an empty title or row
    // -1 gives NoTrack.
    const std::string track =
        EpisodeCurrent(state) && state.row >= 0 ? "/io/github/series_player/row/" + std::to_string(state.row) : NoTrack;
    g_variant_builder_add(&builder, "{sv}", "mpris:trackid", g_variant_new_object_path(track.c_str()));
    if (EpisodeCurrent(state))
        g_variant_builder_add(&builder, "{sv}", "xesam:title", g_variant_new_string(state.title.c_str()));
    // A length of 0 means none is known, so the key is left out rather than sent as 0.
    if (EpisodeCurrent(state) && state.length > 0)
        g_variant_builder_add(&builder, "{sv}", "mpris:length", g_variant_new_int64(state.length));
    return g_variant_builder_end(&builder);
}

// The properties of both interfaces, each named here once: the interface description and the answers are made
// from this table. Writable ones are read/write in MPRIS; a write is accepted and changes nothing. Each change is
// signalled, but for Position's, which a client reads when it wants it.
struct PropertyEntry
{
    const char* interface;
    const char* name;
    const char* type;
    bool writable;
    // Returns a newly built GVariant; Printed sinks it, or Changed adds it to a builder.
    GVariant* (*value)(const Values&);
    // Only Position sets this to false; ChangedMediaControlProperties skips entries where it is
    // false.
    bool signalled = true;
};

// Names are unique across both interfaces, so FindProperty with an empty interface still finds at
// most one entry.
const PropertyEntry Properties[] = {
    {RootInterface, "CanQuit", "b", false, [](const Values&) { return Boolean(true); }},
    {RootInterface, "CanRaise", "b", false, [](const Values&) { return Boolean(true); }},
    {RootInterface, "HasTrackList", "b", false, [](const Values&) { return Boolean(false); }},
    {RootInterface, "Identity", "s", false, [](const Values& v) { return g_variant_new_string(v.identity.c_str()); }},
    {RootInterface, "DesktopEntry", "s", false,
     [](const Values& v) { return g_variant_new_string(v.desktopEntry.c_str()); }},
    {RootInterface, "SupportedUriSchemes", "as", false, [](const Values&) { return g_variant_new_strv(nullptr, 0); }},
    {RootInterface, "SupportedMimeTypes", "as", false, [](const Values&) { return g_variant_new_strv(nullptr, 0); }},
    {PlayerInterface, "PlaybackStatus", "s", false,
     [](const Values& v) { return g_variant_new_string(StatusName(v.state.status)); }},
    {PlayerInterface, "Rate", "d", true, [](const Values&) { return g_variant_new_double(1.0); }},
    {PlayerInterface, "Metadata", "a{sv}", false, [](const Values& v) { return Metadata(v.state); }},
    {PlayerInterface, "Volume", "d", true, [](const Values&) { return g_variant_new_double(1.0); }},
    {PlayerInterface, "Position", "x", false, [](const Values& v) { return g_variant_new_int64(Position(v)); }, false},
    {PlayerInterface, "MinimumRate", "d", false, [](const Values&) { return g_variant_new_double(1.0); }},
    {PlayerInterface, "MaximumRate", "d", false, [](const Values&) { return g_variant_new_double(1.0); }},
    {PlayerInterface, "CanGoNext", "b", false, [](const Values& v) { return Boolean(v.state.canGoNext); }},
    {PlayerInterface, "CanGoPrevious", "b", false, [](const Values& v) { return Boolean(v.state.canGoPrevious); }},
    {PlayerInterface, "CanPlay", "b", false, [](const Values& v) { return Boolean(EpisodeCurrent(v.state)); }},
    {PlayerInterface, "CanPause", "b", false, [](const Values& v) { return Boolean(EpisodeCurrent(v.state)); }},
    {PlayerInterface, "CanSeek", "b", false, [](const Values&) { return Boolean(false); }},
    {PlayerInterface, "CanControl", "b", false, [](const Values&) { return Boolean(true); }},
};

// The methods, with the command each asks for; those without one are answered and do nothing.
struct MethodEntry
{
    const char* interface;
    const char* name;
    const char* arguments; // their description
    // When false, MediaControlCommand skips the entry, so its command is never returned.
    bool commands;
    PlayerCommand command;
};

const MethodEntry Methods[] = {
    {RootInterface, "Raise", "", true, PlayerCommand::Raise},
    {RootInterface, "Quit", "", true, PlayerCommand::Quit},
    {PlayerInterface, "Next", "", true, PlayerCommand::Next},
    {PlayerInterface, "Previous", "", true, PlayerCommand::Previous},
    {PlayerInterface, "Pause", "", true, PlayerCommand::Pause},
    {PlayerInterface, "PlayPause", "", true, PlayerCommand::PlayPause},
    {PlayerInterface, "Stop", "", true, PlayerCommand::Stop},
    {PlayerInterface, "Play", "", true, PlayerCommand::Play},
    {PlayerInterface, "Seek", R"(<arg direction="in" name="Offset" type="x"/>)", false, PlayerCommand::Stop},
    {PlayerInterface, "SetPosition",
     R"(<arg direction="in" name="TrackId" type="o"/><arg direction="in" name="Position" type="x"/>)", false,
     PlayerCommand::Stop},
    {PlayerInterface, "OpenUri", R"(<arg direction="in" name="Uri" type="s"/>)", false, PlayerCommand::Stop},
};

// Each interface lists its methods, then the Seeked signal (player interface only), then its
// properties, in table order; the methods and properties come from the two tables.
std::string Introspection()
{
    std::string xml = "<node>";
    for (const char* interface : {RootInterface, PlayerInterface}) {
        xml += std::string("<interface name=\"") + interface + "\">";
        for (const MethodEntry& method : Methods) {
            // A pointer comparison, not a text one: table entries must use the RootInterface and
            // PlayerInterface constants themselves.
            if (method.interface == interface)
                xml += std::string("<method name=\"") + method.name + "\">" + method.arguments + "</method>";
        }
        if (interface == PlayerInterface)
            xml += R"(<signal name="Seeked"><arg name="Position" type="x"/></signal>)";
        for (const PropertyEntry& property : Properties) {
            if (property.interface == interface)
                xml += std::string("<property name=\"") + property.name + "\" type=\"" + property.type +
                       "\" access=\"" + (property.writable ? "readwrite" : "read") + "\"/>";
        }
        xml += "</interface>";
    }
    return xml + "</node>";
}

// An empty interface matches any interface; an unknown name returns nullptr.
const PropertyEntry* FindProperty(std::string_view interface, std::string_view name)
{
    const auto* found = std::find_if(std::begin(Properties), std::end(Properties), [&](const PropertyEntry& p) {
        return (interface.empty() || interface == p.interface) && name == p.name;
    });
    return found != std::end(Properties) ? found : nullptr;
}

std::string Printed(GVariant* value)
{
    // Takes over the floating reference that the table's constructors return, so the unref below
    // frees the value.
    g_variant_ref_sink(value);
    // TRUE adds type annotations, so an int64 of 5 prints as "int64 5" rather than "5".
    gchar* text = g_variant_print(value, TRUE);
    std::string printed = text;
    g_free(text);
    g_variant_unref(value);
    return printed;
}

} // namespace

std::int64_t MediaControlNow()
{
    // Steady clock in microseconds: it never goes back, and its epoch is arbitrary, so values are
    // only compared with one another.
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string MediaControlProperty(const MediaControlState& state, const std::string& name, std::int64_t now)
{
    // Identity and DesktopEntry therefore read as empty strings here; only the bus passes the real
    // ones.
    const std::string none;
    const PropertyEntry* property = FindProperty("", name);
    return property != nullptr ? Printed(property->value(Values{none, none, state, now})) : std::string();
}

std::string MediaControlProperty(const MediaControlState& state, const std::string& name)
{
    // Read at positionAt, Position is the stored position clamped to [0, length] with no time
    // added, so the result depends on the state alone.
    return MediaControlProperty(state, name, state.positionAt);
}

// Compares printed values, not fields: a change that no property shows (positionAt alone, say)
// names nothing, and Metadata is named once even when title and row both change.
std::vector<std::string> ChangedMediaControlProperties(const MediaControlState& before, const MediaControlState& after)
{
    std::vector<std::string> changed;
    for (const PropertyEntry& property : Properties) {
        if (property.interface == PlayerInterface && property.signalled &&
            MediaControlProperty(before, property.name) != MediaControlProperty(after, property.name))
            changed.emplace_back(property.name);
    }
    return changed;
}

// Matches by name alone across both interfaces. Unknown names and Seek, SetPosition and OpenUri
// return false and leave command untouched.
bool MediaControlCommand(const std::string& method, PlayerCommand& command)
{
    for (const MethodEntry& entry : Methods) {
        if (method == entry.name && entry.commands) {
            command = entry.command;
            return true;
        }
    }
    return false;
}

// Everything the D-Bus callbacks need, passed to them as user data; the MediaControl destructor
// unregisters the objects before the unique_ptr frees this.
struct MediaControl::Bus
{
    std::string identity;
    std::string desktopEntry;
    std::function<void(PlayerCommand)> commanded;
    MediaControlState state;
    // Built once in the constructor and released in the destructor; RegisterObjects walks its
    // interfaces.
    GDBusNodeInfo* node = nullptr;
    // Null until RegisterObjects stores its own reference; while null, Changed sends nothing.
    GDBusConnection* connection = nullptr;
    std::vector<guint> registrations;
    // Zero when no name was requested; the destructor gives up the name only when it is nonzero.
    guint owner = 0;

    GVariant* Property(const char* interface, const char* name) const
    {
        const PropertyEntry* property = FindProperty(interface, name);
        // Read at the current time, so Position moves on between reads while playing; nullptr for
        // an unknown name.
        return property != nullptr ? property->value(Values{identity, desktopEntry, state, MediaControlNow()})
                                   : nullptr;
    }

    void Changed(const std::vector<std::string>& names) const
    {
        // Without a bus, Show only stores the state.
        if (connection == nullptr || names.empty())
            return;
        GVariantBuilder changed;
        g_variant_builder_init(&changed, G_VARIANT_TYPE("a{sv}"));
        for (const std::string& name : names)
            g_variant_builder_add(&changed, "{sv}", name.c_str(), Property(PlayerInterface, name.c_str()));
        // A null destination broadcasts the signal; the last nullptr in g_variant_new gives an
        // empty invalidated list, since every value is sent inline.
        g_dbus_connection_emit_signal(connection, nullptr, ObjectPath, "org.freedesktop.DBus.Properties",
                                      "PropertiesChanged",
                                      g_variant_new("(sa{sv}as)", PlayerInterface, &changed, nullptr), nullptr);
    }
};

namespace {

void OnMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant*,
                  GDBusMethodInvocation* invocation, gpointer data)
{
    // Answered and sent first: Quit ends the program from inside the command.
    auto* bus = static_cast<MediaControl::Bus*>(data);
    // Every method, Seek and OpenUri included, gets an empty success reply; its parameters are
    // never read.
    g_dbus_method_invocation_return_value(invocation, nullptr);
    g_dbus_connection_flush_sync(bus->connection, nullptr, nullptr);
    // Value-initialized; used only when MediaControlCommand fills it and returns true.
    PlayerCommand command{};
    if (MediaControlCommand(method, command) && bus->commanded)
        bus->commanded(command);
}

GVariant* OnGetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar* interface, const gchar* name,
                        GError** error, gpointer data)
{
    GVariant* value = static_cast<MediaControl::Bus*>(data)->Property(interface, name);
    // An unknown property becomes a D-Bus UnknownProperty error for the caller instead of a null
    // value.
    if (value == nullptr)
        g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "No property %s", name);
    return value;
}

// Rate and Volume: a player that cannot change them ignores the write.
gboolean OnSetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*, GError**,
                       gpointer)
{
    return TRUE;
}

// The same handlers serve both interfaces; the trailing braces zero the padding.
const GDBusInterfaceVTable VTable = {OnMethodCall, OnGetProperty, OnSetProperty, {}};

void RegisterObjects(GDBusConnection* connection, gpointer data)
{
    auto* bus = static_cast<MediaControl::Bus*>(data);
    // The stored reference is the one the destructor drops.
    bus->connection = G_DBUS_CONNECTION(g_object_ref(connection));
    for (GDBusInterfaceInfo** interface = bus->node->interfaces; *interface != nullptr; ++interface) {
        // A zero id means registration failed; it is not kept, so the destructor unregisters only
        // what succeeded.
        if (const guint id =
                g_dbus_connection_register_object(connection, ObjectPath, *interface, &VTable, bus, nullptr, nullptr))
            bus->registrations.push_back(id);
    }
}

} // namespace

MediaControl::MediaControl(std::string identity, std::string desktopEntry, std::function<void(PlayerCommand)> commanded)
    : bus_(std::make_unique<Bus>())
{
    bus_->identity = std::move(identity);
    bus_->desktopEntry = std::move(desktopEntry);
    bus_->commanded = std::move(commanded);
    // Must be built before RegisterObjects, which registers each interface this node describes.
    bus_->node = g_dbus_node_info_new_for_xml(Introspection().c_str(), nullptr);
    // The desktop's bus, as the program found it at start; without one nothing is published.
    std::string address = SessionBusAddress();
    if (address.empty()) {
        // Falls back to GIO's session-bus address lookup when the program recorded none.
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
    // A bus that goes away takes the control with it, not the program.
    g_dbus_connection_set_exit_on_close(connection, FALSE);
    RegisterObjects(connection, bus_.get());
    // No acquired or lost callbacks: whether the name is actually obtained is not followed.
    bus_->owner = g_bus_own_name_on_connection(connection, BusName().c_str(), G_BUS_NAME_OWNER_FLAGS_NONE, nullptr,
                                               nullptr, nullptr, nullptr);
    g_object_unref(connection); // the bus keeps its own reference
}

MediaControl::~MediaControl()
{
    // The name is given up first, then each registered object, then the connection reference.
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
    // The pid makes each running instance take its own name; pid 4242 gives the suffix
    // "instance4242".
    return "org.mpris.MediaPlayer2.series_player.instance" + std::to_string(getpid());
}

void MediaControl::Show(const MediaControlState& state)
{
    // The new state must be stored before Changed, because Changed reads bus_->state through
    // Property; the old one is kept only for the comparison.
    const MediaControlState before = std::exchange(bus_->state, state);
    bus_->Changed(ChangedMediaControlProperties(before, state));
}
