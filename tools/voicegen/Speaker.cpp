#include "tools/voicegen/Speaker.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace voicegen {

namespace {

// Closes its descriptor on every path.
struct Descriptor {
    int fd = -1;
    ~Descriptor() { Close(); }
    void Close() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
};

// Runs espeak-ng with `options`, feeds `text` to its standard input and returns what it
// writes to its standard output. The pipes are close-on-exec, so a synthesiser started on
// another thread never holds this one's input open.
std::string Run(const Voice& voice, const std::vector<std::string>& options, const std::string& text) {
    int in[2], out[2];
    if (::pipe2(in, O_CLOEXEC) != 0) throw std::runtime_error("no pipe for espeak-ng");
    Descriptor inRead{in[0]}, inWrite{in[1]};
    if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("no pipe for espeak-ng");
    Descriptor outRead{out[0]}, outWrite{out[1]};

    std::vector<std::string> args = {"espeak-ng",
                                     "-v",
                                     voice.espeak,
                                     "-s",
                                     std::to_string(voice.wordsPerMinute),
                                     "-p",
                                     std::to_string(voice.pitch),
                                     "--stdin"};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, inRead.fd, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, outWrite.fd, STDOUT_FILENO);
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, "espeak-ng", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        throw std::runtime_error(std::string("espeak-ng could not be started: ") + std::strerror(spawned) +
                                 " (scripts/setup.sh installs it)");
    inRead.Close();
    outWrite.Close();

    // Words are far smaller than a pipe's buffer, so writing all before reading cannot block.
    std::size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t n = ::write(inWrite.fd, text.data() + sent, text.size() - sent);
        if (n <= 0) break;
        sent += static_cast<std::size_t>(n);
    }
    inWrite.Close();
    std::string output;
    char buffer[1 << 15];
    while (true) {
        const ssize_t n = ::read(outRead.fd, buffer, sizeof buffer);
        if (n <= 0) break;
        output.append(buffer, static_cast<std::size_t>(n));
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("espeak-ng failed on \"" + text + "\" with voice " + voice.espeak);
    return output;
}

std::uint32_t U32(const std::string& b, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
std::uint16_t U16(const std::string& b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                      static_cast<unsigned char>(b[at + 1]) << 8);
}

}  // namespace

std::string WordsWithBreaks(const std::vector<std::string>& words, int breakMs) {
    std::string ssml = "<speak>";
    for (const std::string& word : words) {
        for (char c : word) {
            switch (c) {
                case '&':
                    ssml += "&amp;";
                    break;
                case '<':
                    ssml += "&lt;";
                    break;
                case '>':
                    ssml += "&gt;";
                    break;
                case '"':
                    ssml += "&quot;";
                    break;
                case '\'':
                    ssml += "&apos;";
                    break;
                default:
                    ssml += c;
            }
        }
        ssml += " <break time=\"" + std::to_string(breakMs) + "ms\"/> ";
    }
    return ssml + "</speak>";
}

std::vector<float> Speak(const Voice& voice, const std::string& text, bool markup) {
    std::vector<std::string> options = {"-z", "--stdout"};
    if (markup) options.push_back("-m");
    const std::string wav = Run(voice, options, text);
    // A streamed WAVE file: its sizes are placeholders, so the samples are whatever follows the
    // "data" chunk's header.
    if (wav.size() < 12 || wav.compare(0, 4, "RIFF") != 0 || wav.compare(8, 4, "WAVE") != 0)
        throw std::runtime_error("espeak-ng did not write a WAVE stream for \"" + text + "\"");
    std::size_t at = 12;
    bool format = false;
    while (at + 8 <= wav.size()) {
        const std::string id = wav.substr(at, 4);
        const std::uint32_t size = U32(wav, at + 4);
        at += 8;
        if (id == "fmt ") {
            if (size < 16 || at + 16 > wav.size() || U16(wav, at) != 1 || U16(wav, at + 2) != 1 ||
                U32(wav, at + 4) != SpeechRate || U16(wav, at + 14) != 16)
                throw std::runtime_error("espeak-ng spoke in an unexpected format");
            format = true;
        } else if (id == "data") {
            if (!format) break;
            std::vector<float> samples((wav.size() - at) / 2);
            for (std::size_t i = 0; i < samples.size(); ++i)
                samples[i] = static_cast<std::int16_t>(U16(wav, at + 2 * i)) / 32768.0f;
            return samples;
        }
        at += size + (size & 1);
    }
    throw std::runtime_error("espeak-ng wrote no speech for \"" + text + "\"");
}

std::string Phonemes(const Voice& voice, const std::string& text) { return Run(voice, {"-q", "-x"}, text); }

}  // namespace voicegen
