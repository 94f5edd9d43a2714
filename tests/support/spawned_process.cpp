// SPDX-License-Identifier: GPL-3.0-or-later
#include "spawned_process.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

// Starts a child program with posix_spawn and gathers what it prints. runProcess lays out the
// argument and environment arrays, points the child's streams at pipes through the spawn actions,
// closes its own write ends, drains the pipes and only then waits for the child. That order
// matters: a pipe reports end of file only once every write end is closed, and a child blocked on
// a full pipe would never exit to be waited for.
extern char** environ;

namespace corvane::testing {

namespace {

class Pipe {
public:
    Pipe() {
        // Close-on-exec keeps the pipes' original descriptors out of the started program. The
        // copies that dup2 puts on descriptors 1 and 2 do not inherit the flag, so they stay open
        // there.
        if (pipe2(ends_.data(), O_CLOEXEC) != 0) {
            throw std::runtime_error("pipe failed");
        }
    }
    ~Pipe() {
        closeRead();
        closeWrite();
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    int read() const { return ends_[0]; }
    int write() const { return ends_[1]; }
    void closeRead() { closeEnd(0); }
    void closeWrite() { closeEnd(1); }

private:
    void closeEnd(int i) {
        if (ends_[i] >= 0) {
            close(ends_[i]);
            // The -1 marks an end as closed, so the destructor skips whatever runProcess closed
            // early and never closes a number since reused.
            ends_[i] = -1;
        }
    }
    std::array<int, 2> ends_{-1, -1};
};

class SpawnActions {
public:
    SpawnActions() { posix_spawn_file_actions_init(&actions_); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;

    posix_spawn_file_actions_t* get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

// Reads both pipes until both close, so that neither stream can fill up and stall the child.
void drain(Pipe* out, Pipe& err, ProcessRun& run) {
    // poll ignores negative descriptors, so -1 serves both for an output that has no pipe and for
    // a stream that has finished; the loop ends when both are negative.
    std::array<pollfd, 2> fds{pollfd{out ? out->read() : -1, POLLIN, 0},
                              pollfd{err.read(), POLLIN, 0}};
    std::array<std::string*, 2> targets{&run.out, &run.err};
    std::array<char, 65536> buffer;
    while (fds[0].fd >= 0 || fds[1].fd >= 0) {
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw std::runtime_error("poll failed");
        }
        for (std::size_t i = 0; i < fds.size(); ++i) {
            // Any event counts, not only POLLIN: a hang-up can arrive alone, and the read that
            // follows then returns 0 and retires the stream.
            if (fds[i].fd < 0 || fds[i].revents == 0) {
                continue;
            }
            const ssize_t n = ::read(fds[i].fd, buffer.data(), buffer.size());
            if (n > 0) {
                targets[i]->append(buffer.data(), static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                fds[i].fd = -1;
            }
        }
    }
}

// The parent's environment without the variables named.
std::vector<std::string> environmentWithout(const std::vector<std::string>& unset) {
    std::vector<std::string> kept;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string variable(*entry);
        // Comparing the whole name means that unsetting "LANG" leaves "LANGUAGE=en" in place.
        const std::string name = variable.substr(0, variable.find('='));
        bool drop = false;
        for (const std::string& unwanted : unset) {
            drop = drop || name == unwanted;
        }
        if (!drop) {
            kept.push_back(variable);
        }
    }
    return kept;
}

// The pointers lead into the strings of `words`, so that vector must stay alive and unchanged
// while they are in use. The closing null is how the spawned program finds the end of argv and
// envp.
std::vector<char*> pointersTo(std::vector<std::string>& words) {
    std::vector<char*> pointers;
    for (std::string& word : words) {
        pointers.push_back(word.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

ProcessRun runProcess(const std::string& program, const std::vector<std::string>& args,
                      const ProcessSetup& setup) {
    std::vector<std::string> words{program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv = pointersTo(words);
    std::vector<std::string> environment = environmentWithout(setup.unsetVariables);
    std::vector<char*> envp = pointersTo(environment);
    const bool toFile = !setup.outputPath.empty();

    Pipe out;
    Pipe err;
    SpawnActions actions;
    posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (toFile) {
        posix_spawn_file_actions_addopen(actions.get(), STDOUT_FILENO, setup.outputPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    } else {
        posix_spawn_file_actions_adddup2(actions.get(), out.write(), STDOUT_FILENO);
    }
    posix_spawn_file_actions_adddup2(actions.get(), err.write(), STDERR_FILENO);

    pid_t child = 0;
    if (posix_spawn(&child, program.c_str(), actions.get(), nullptr, argv.data(), envp.data()) !=
        0) {
        throw std::runtime_error("could not start " + program);
    }
    out.closeWrite();
    err.closeWrite();

    ProcessRun run;
    // With output sent to a file the first pipe carries nothing, so it is left out and run.out
    // stays empty.
    drain(toFile ? nullptr : &out, err, run);
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            throw std::runtime_error("waitpid failed");
        }
    }
    // A child killed by SIGKILL, signal 9, gives 137.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

} // namespace corvane::testing
