/*
 * Starts a private PulseAudio server with its socket, home and config in a fresh temporary folder.
 * On request it also starts a parec recorder that writes the null sink's monitor to a raw file in
 * that folder. Both processes come from Spawn and are ended by Stop, first the recorder and then
 * the server, with the destructor also deleting the folder. ExpectHeard ties it together: it
 * starts a recording, waits for the first bytes, keeps the program's events flowing for the given
 * time, then judges the peak sample.
 */
#include "gui/sound_server.h"

#include "gui/program_process.h"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// Runs the program with the arguments, its output into the file (none: /dev/null), in an environment that keeps
// the server's and its clients' files in the folder.
int Spawn(const std::vector<std::string>& arguments, const std::string& folder, const std::string& output)
{
    // Returns the child's pid in the parent, or −1 when fork fails.
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    // Ended with the process that started it, a crashed one included, whose destructors never run.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    setenv("HOME", folder.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    const int out = open(output.empty() ? "/dev/null" : output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // Only returns on failure, in which case the child exits with code 127.
    execvp(argv[0], argv.data());
    _exit(127);
}

void Stop(int& pid)
{
    // Does nothing for pids that were never set or already stopped; the pid is then set to −1, so
    // a second call is also a no-op.
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    pid = -1;
}

} // namespace

SoundServer::SoundServer()
{
    char folderTemplate[] = "/tmp/series-player-sound-XXXXXX";
    // On failure the folder stays empty and pid_ stays −1, so Running reports false and the
    // destructor removes nothing.
    if (mkdtemp(folderTemplate) == nullptr)
        return;
    folder_ = folderTemplate;
    pid_ = Spawn({"pulseaudio", "--daemonize=no", "-n", "--exit-idle-time=-1", "--disable-shm=yes", "--use-pid-file=no",
                  "--system=false", "-L", "module-native-protocol-unix socket=" + folder_ + "/native auth-anonymous=1",
                  "-L", "module-null-sink sink_name=recorder", "-L", "module-always-sink"},
                 folder_, "");
    // Polls at most 100 times at 50 ms intervals, about 5 s in all, for the socket file. The loop
    // ends early if the server exits, which is noticed through a non-blocking waitpid.
    for (int i = 0; i < 100 && pid_ > 0; ++i) {
        if (std::filesystem::exists(folder_ + "/native"))
            return;
        if (waitpid(pid_, nullptr, WNOHANG) == pid_)
            pid_ = -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Reached only on timeout or early exit; it stops a server that never made its socket, so
    // Running is false.
    Stop(pid_);
}

SoundServer::~SoundServer()
{
    // The recorder is stopped first because it is a client of the server.
    Stop(recorderPid_);
    Stop(pid_);
    if (!folder_.empty())
        std::filesystem::remove_all(folder_);
}

bool SoundServer::StartRecording()
{
    recorderPid_ = Spawn({"parec", "--server=" + Address(), "--device=recorder.monitor", "--raw", "--format=s16le",
                          "--rate=22050", "--channels=1", "--latency-msec=50"},
                         folder_, folder_ + "/recording.raw");
    return recorderPid_ > 0;
}

bool SoundServer::Recording() const
{
    std::error_code error;
    // An absent file sets error instead of throwing, so a recorder that has not yet written
    // anything reads as not recording.
    const auto size = std::filesystem::file_size(folder_ + "/recording.raw", error);
    return !error && size > 0;
}

std::vector<short> SoundServer::StopRecording()
{
    Stop(recorderPid_);
    std::ifstream file(folder_ + "/recording.raw", std::ios::binary);
    std::vector<short> samples;
    short sample = 0;
    // Reads 2-byte samples in host order, which matches s16le on a little-endian host; a trailing
    // odd byte is dropped.
    while (file.read(reinterpret_cast<char*>(&sample), sizeof sample))
        samples.push_back(sample);
    return samples;
}

int PeakLevel(const std::vector<short>& samples)
{
    int peak = 0;
    for (short sample : samples)
        peak = std::max(peak, std::abs(static_cast<int>(sample)));
    return peak;
}

void ExpectHeard(SoundServer& sound, std::chrono::milliseconds duration, bool heard)
{
    ASSERT_TRUE(sound.StartRecording());
    ASSERT_TRUE(WaitUntil([&sound] { return sound.Recording(); })) << "the sound server sent nothing to record";
    Pump(duration);
    const std::vector<short> samples = sound.StopRecording();
    // More than 22050 samples means more than one second of recording at 22,050 Hz mono.
    EXPECT_GT(samples.size(), 22050u);
    if (heard)
        EXPECT_GT(PeakLevel(samples), 3000);
    else
        EXPECT_LT(PeakLevel(samples), 50);
}
