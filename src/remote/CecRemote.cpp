/*
 * Loads libcec at run time, opens the first CEC adapter it detects and hands remote presses to
 * KeyDelivery. Open builds an Api, resolves its functions and initialises a connection with this
 * object as the callback parameter. It then detects and opens an adapter, moving the Api into api_
 * once a connection exists and storing how far it got in outcome_. Start runs Open once on
 * opener_, which the destructor joins before api_ is dropped.
 */
#include "remote/CecRemote.h"

#include "remote/RemoteKeys.h"

#include <QLoggingCategory>

#include <cstring>

namespace remote {
namespace {

// Shown by default: the one line that says why the TV remote does nothing.
Q_LOGGING_CATEGORY(lcCec, "kivora.cec", QtInfoMsg)

// libcec's C interface hands out its connection as an untyped pointer.
using Connection = void*;
using Initialise = Connection (*)(CEC::libcec_configuration*);
using Destroy = void (*)(Connection);
using OpenPort = int (*)(Connection, const char*, uint32_t);
using ClosePort = void (*)(Connection);
using ClearConfiguration = void (*)(CEC::libcec_configuration*);
using DetectAdapters = int8_t (*)(Connection, CEC::cec_adapter_descriptor*, uint8_t, const char*, int);

constexpr uint32_t OpenTimeoutMs = 5000;

} // namespace

// The library, its functions and the connection, closed in reverse order.
struct CecRemote::Api {
    // Declared first so it is destroyed last: members go in reverse order, after the destructor's
    // body has called close and destroy from it.
    base::DynamicLibrary library;
    Initialise initialise = nullptr;
    Destroy destroy = nullptr;
    OpenPort open = nullptr;
    ClosePort close = nullptr;
    ClearConfiguration clear = nullptr;
    DetectAdapters detect = nullptr;
    CEC::ICECCallbacks callbacks {};
    CEC::libcec_configuration configuration {};
    Connection connection = nullptr;
    // Set only once open succeeded, so close is never called on a port that did not open.
    bool portOpen = false;

    bool Resolve()
    {
        initialise = reinterpret_cast<Initialise>(library.Symbol("libcec_initialise"));
        destroy = reinterpret_cast<Destroy>(library.Symbol("libcec_destroy"));
        open = reinterpret_cast<OpenPort>(library.Symbol("libcec_open"));
        close = reinterpret_cast<ClosePort>(library.Symbol("libcec_close"));
        clear = reinterpret_cast<ClearConfiguration>(library.Symbol("libcec_clear_configuration"));
        detect = reinterpret_cast<DetectAdapters>(library.Symbol("libcec_detect_adapters"));
        // All six functions must resolve; a library missing any of them counts as none.
        return initialise && destroy && open && close && clear && detect;
    }
    ~Api()
    {
        if (portOpen)
            close(connection);
        if (connection)
            destroy(connection);
    }
};

CecRemote::CecRemote(KeyDelivery& keys, std::vector<std::string> libraryNames)
    : keys_(keys), names_(std::move(libraryNames))
{
}

CecRemote::~CecRemote()
{
    if (opener_.joinable())
        opener_.join();
    // libcec's threads stop with the connection, before the keys go away.
    api_.reset();
}

void CecRemote::Start()
{
    if (!opener_.joinable() && outcome_ == Outcome::Pending)
        opener_ = std::thread([this] { Open(); });
}

CecRemote::Outcome CecRemote::Open()
{
    auto api = std::make_unique<Api>();
    for (const std::string& name : names_) {
        // Names are tried in order and the first that loads wins; each assignment replaces the
        // previous attempt.
        api->library = base::DynamicLibrary({ name.c_str() });
        if (api->library.IsLoaded())
            break;
    }
    // The connection is still null here, so dropping api calls neither close nor destroy.
    if (!api->library.IsLoaded() || !api->Resolve()) {
        qCInfo(lcCec) << "no libcec; the TV remote is not used:" << api->library.Error().c_str();
        return outcome_ = Outcome::NoLibrary;
    }
    api->clear(&api->configuration);
    api->configuration.clientVersion = CEC::LIBCEC_VERSION_CURRENT;
    std::strncpy(api->configuration.strDeviceName, "Kivora", sizeof api->configuration.strDeviceName - 1);
    api->configuration.deviceTypes.Add(CEC::CEC_DEVICE_TYPE_PLAYBACK_DEVICE);
    api->configuration.bActivateSource = 0;
    api->callbacks.keyPress = &CecRemote::KeyPressed;
    api->callbacks.alert = &CecRemote::Alert;
    // The callbacks get this object as their self pointer; the callbacks table lives in the Api,
    // as long as the connection that uses it.
    api->configuration.callbackParam = this;
    api->configuration.callbacks = &api->callbacks;
    api->connection = api->initialise(&api->configuration);
    if (!api->connection) {
        qCInfo(lcCec) << "libcec did not start; the TV remote is not used";
        return outcome_ = Outcome::NoLibrary;
    }
    CEC::cec_adapter_descriptor adapters[4] {};
    // Room for four adapters; a negative count (an error) and zero both mean none, and only the
    // first one found is opened.
    const int8_t found = api->detect(api->connection, adapters, 4, nullptr, 1);
    if (found <= 0) {
        qCInfo(lcCec) << "no CEC adapter; the TV remote is not used";
        // A connection exists, so the Api is kept and destroyed with this object.
        api_ = std::move(api);
        return outcome_ = Outcome::NoAdapter;
    }
    if (!api->open(api->connection, adapters[0].strComName, OpenTimeoutMs)) {
        qCInfo(lcCec) << "the CEC adapter" << adapters[0].strComName << "did not open; the TV remote is not used";
        api_ = std::move(api);
        return outcome_ = Outcome::NoAdapter;
    }
    api->portOpen = true;
    qCInfo(lcCec) << "TV remote through the CEC adapter" << adapters[0].strComName;
    api_ = std::move(api);
    return outcome_ = Outcome::Open;
}

void CecRemote::KeyPressed(void* self, const CEC::cec_keypress* key)
{
    // A nonzero duration marks the release report of a key, so each press is delivered once.
    if (!self || !key || key->duration != 0)
        return;
    static_cast<CecRemote*>(self)->keys_.DeliverCecKey(static_cast<std::uint8_t>(key->keycode));
}

void CecRemote::Alert(void*, CEC::libcec_alert alert, CEC::libcec_parameter)
{
    // libcec stops using a lost adapter by itself; keys simply stop coming.
    if (alert == CEC::CEC_ALERT_CONNECTION_LOST)
        qCWarning(lcCec) << "the CEC adapter went away; the TV remote is not used until the next start";
}

} // namespace remote
