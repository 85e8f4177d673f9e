#pragma once
#include "base/DynamicLibrary.h"

#include <libcec/cectypes.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// The TV's remote over HDMI-CEC. libcec is opened on a thread of its own
// after start-up, so the start never pays for it; a machine without
// libcec or without an adapter goes on as before, with a line in the log.
namespace remote {

class KeyDelivery;

class CecRemote {
public:
    enum class Outcome { Pending, NoLibrary, NoAdapter, Open };

    // libraryNames: tried in turn; the installed libcec by default.
    explicit CecRemote(KeyDelivery& keys, std::vector<std::string> libraryNames = { "libcec.so.6", "libcec.so" });
    ~CecRemote();
    CecRemote(const CecRemote&) = delete;
    CecRemote& operator=(const CecRemote&) = delete;

    // Opens libcec and the first adapter on the background thread.
    void Start();
    // Opens them on the calling thread and says how far it got.
    Outcome Open();
    Outcome Result() const { return outcome_; }

    // libcec's key callback, on libcec's thread: a press (not the release
    // that follows it) becomes the key the table gives for its code.
    static void KeyPressed(void* self, const CEC::cec_keypress* key);

private:
    struct Api;
    static void Alert(void* self, CEC::libcec_alert alert, CEC::libcec_parameter param);

    KeyDelivery& keys_;
    std::vector<std::string> names_;
    std::unique_ptr<Api> api_;
    std::atomic<Outcome> outcome_ { Outcome::Pending };
    std::thread opener_;
};

} // namespace remote
