#pragma once

#include <chrono>
#include <string>
#include <vector>

// A private PulseAudio server with a null sink, as a desktop's sound server is, for hearing what the program
// plays: its own socket in a temporary folder, stopped with the object.
class SoundServer
{
public:
    SoundServer();
    ~SoundServer();
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;

    // False when the server could not be started.
    bool Running() const { return pid_ > 0; }
    // The value for PULSE_SERVER that sends a client's sound to this server.
    std::string Address() const { return "unix:" + folder_ + "/native"; }

    // Starts recording what the null sink plays, as 16-bit mono samples at 22,050 Hz. The server may take a second
    // or two to send the first samples (until its sink's next wake-up): see Recording.
    bool StartRecording();
    // Whether the recording has received samples yet.
    bool Recording() const;
    // Ends the recording and gives its samples.
    std::vector<short> StopRecording();

private:
    std::string folder_;
    int pid_ = -1;
    int recorderPid_ = -1;
};

// The largest absolute sample.
int PeakLevel(const std::vector<short>& samples);

// Inside a scenario: records what the program plays for the time given, from the recording's first sample, handling
// its events meanwhile, and expects a tone to be heard in it or silence.
void ExpectHeard(SoundServer& sound, std::chrono::milliseconds duration, bool heard);
