// The TV remote's keys: libcec's key callback presses, through the one
// table, the keys that run the main screen's commands.
#include "platform/VirtualKeys.h"
#include "remote/CecRemote.h"
#include "remote/RemoteKeys.h"
#include "shell/KeyCommands.h"
#include "toolkit/Form.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

#include <vector>

namespace {

using shell::MainCommand;

// The window with the keys, recording what it was given.
class KeyRecorder : public toolkit::Form {
public:
    // The keys arrive in the order FormKeyDown received them. The tests clear the list between
    // checks.
    std::vector<int> keys;
    void FormKeyDown(int& key, Qt::KeyboardModifiers) override { keys.push_back(key); }
};

// Duration 0 is what these tests use for a press. The second test sends 180 and expects no key
// from it.
CEC::cec_keypress Press(CEC::cec_user_control_code code, unsigned duration = 0) { return { code, duration }; }

// Each code goes through the static callback and then through MainScreenCommand. The recorded key
// must be the one that runs the command in the given screen mode, so the same code can mean
// different commands: EXIT is ReturnToIdle in mode 2 but ConfirmExit in mode 0.
TEST(CecKeys, EachRemoteKeyRunsTheCommandOfItsDocumentedKey)
{
    struct Case {
        CEC::cec_user_control_code code;
        int screenMode;
        MainCommand command;
    };
    using namespace CEC;
    const std::vector<Case> cases {
        { CEC_USER_CONTROL_CODE_SELECT, 2, MainCommand::MainMenu },
        { CEC_USER_CONTROL_CODE_UP, 2, MainCommand::VolumeOverlay },
        { CEC_USER_CONTROL_CODE_DOWN, 4, MainCommand::VolumeOverlay },
        { CEC_USER_CONTROL_CODE_LEFT, 2, MainCommand::PreviousTrack },
        { CEC_USER_CONTROL_CODE_RIGHT, 2, MainCommand::NextTrack },
        { CEC_USER_CONTROL_CODE_EXIT, 2, MainCommand::ReturnToIdle },
        { CEC_USER_CONTROL_CODE_EXIT, 0, MainCommand::ConfirmExit },
        { CEC_USER_CONTROL_CODE_PLAY, 2, MainCommand::PauseResume },
        { CEC_USER_CONTROL_CODE_PAUSE, 2, MainCommand::PauseResume },
        { CEC_USER_CONTROL_CODE_STOP, 2, MainCommand::PauseResume },
        { CEC_USER_CONTROL_CODE_FAST_FORWARD, 2, MainCommand::NextTrack },
        { CEC_USER_CONTROL_CODE_REWIND, 2, MainCommand::PreviousTrack },
        { CEC_USER_CONTROL_CODE_CHANNEL_UP, 4, MainCommand::NextTrack },
        { CEC_USER_CONTROL_CODE_CHANNEL_DOWN, 4, MainCommand::PreviousTrack },
        { CEC_USER_CONTROL_CODE_NUMBER3, 2, MainCommand::RepeatModeOverlay },
        { CEC_USER_CONTROL_CODE_NUMBER3, 0, MainCommand::None },
        { CEC_USER_CONTROL_CODE_NUMBER5, 0, MainCommand::FunctionMenu },
        { CEC_USER_CONTROL_CODE_NUMBER1, 2, MainCommand::None },
        { CEC_USER_CONTROL_CODE_F2_RED, 0, MainCommand::MainMenu },
        { CEC_USER_CONTROL_CODE_F3_GREEN, 2, MainCommand::FunctionMenu },
        { CEC_USER_CONTROL_CODE_F4_YELLOW, 2, MainCommand::RepeatModeOverlay },
        { CEC_USER_CONTROL_CODE_F1_BLUE, 3, MainCommand::ReturnToIdle },
        { CEC_USER_CONTROL_CODE_VOLUME_UP, 2, MainCommand::VolumeOverlay },
        { CEC_USER_CONTROL_CODE_MUTE, 2, MainCommand::VolumeOverlay },
    };
    KeyRecorder window;
    remote::KeyDelivery delivery(window);
    // The library name given is expected to fail to load (the third test gets NoLibrary for it).
    // The callback can still be driven directly, without libcec or an adapter.
    remote::CecRemote cec(delivery, { "libcec-not-here.so.0" });
    for (const Case& c : cases) {
        window.keys.clear();
        const CEC::cec_keypress press = Press(c.code);
        // Called as libcec would call it, with the remote as the context pointer.
        remote::CecRemote::KeyPressed(&cec, &press);
        // The key is only checked after the event loop runs, so delivery may go through queued
        // events rather than happening inside the callback.
        QCoreApplication::processEvents();
        ASSERT_EQ(window.keys.size(), 1u) << "code " << int(c.code);
        EXPECT_EQ(shell::MainScreenCommand(window.keys[0], Qt::NoModifier, c.screenMode), c.command)
            << "code " << int(c.code) << " in mode " << c.screenMode << " gave key " << window.keys[0];
    }
}

TEST(CecKeys, ReleasesUnknownCodesAndFloodsPressNothingMore)
{
    KeyRecorder window;
    remote::KeyDelivery delivery(window);
    remote::CecRemote cec(delivery, { "libcec-not-here.so.0" });
    // A nonzero duration, an unmapped code and a null keypress must each deliver nothing.
    const CEC::cec_keypress release = Press(CEC::CEC_USER_CONTROL_CODE_RIGHT, 180);
    const CEC::cec_keypress unknown = Press(CEC::CEC_USER_CONTROL_CODE_ELECTRONIC_PROGRAM_GUIDE);
    remote::CecRemote::KeyPressed(&cec, &release);
    remote::CecRemote::KeyPressed(&cec, &unknown);
    remote::CecRemote::KeyPressed(&cec, nullptr);
    QCoreApplication::processEvents();
    EXPECT_TRUE(window.keys.empty());

    // A held key repeating faster than the screen follows: the keys beyond
    // what waits already are dropped, the rest arrive in order.
    const CEC::cec_keypress right = Press(CEC::CEC_USER_CONTROL_CODE_RIGHT);
    // All 100 presses are sent before the event loop runs once. Only MaxWaiting of them may
    // arrive, all as the right arrow key.
    for (int i = 0; i < 100; ++i)
        remote::CecRemote::KeyPressed(&cec, &right);
    QCoreApplication::processEvents();
    EXPECT_EQ(window.keys, std::vector<int>(remote::KeyDelivery::MaxWaiting, vk::Right));
}

TEST(CecLibrary, OpensWhenInstalledAndIsMissedQuietlyWhenNot)
{
    KeyRecorder window;
    remote::KeyDelivery delivery(window);
    remote::CecRemote absent(delivery, { "libcec-not-here.so.0" });
    EXPECT_EQ(absent.Open(), remote::CecRemote::Outcome::NoLibrary);

    // The installed libcec starts; this machine has no adapter.
    remote::CecRemote present(delivery);
    EXPECT_EQ(present.Open(), remote::CecRemote::Outcome::NoAdapter);

    // Started on its own thread, as the program does.
    remote::CecRemote background(delivery);
    background.Start();
    QElapsedTimer clock;
    clock.start();
    // Result stays Pending until the background Open has finished. The loop polls every 5 ms, for
    // at most 10 s.
    while (background.Result() == remote::CecRemote::Outcome::Pending && clock.elapsed() < 10000)
        QThread::msleep(5);
    EXPECT_EQ(background.Result(), remote::CecRemote::Outcome::NoAdapter);
}

} // namespace
