// SPDX-License-Identifier: GPL-3.0-or-later
#include "calculator_process.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace corvane::testing {

namespace {

class Pipe {
public:
    Pipe() {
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
void drain(Pipe* out, Pipe& err, CalculatorRun& run) {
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

CalculatorRun spawn(const std::vector<std::string>& args, const std::string* outputPath) {
    std::vector<std::string> words{CORVANE_CALC};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    Pipe out;
    Pipe err;
    SpawnActions actions;
    posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (outputPath) {
        posix_spawn_file_actions_addopen(actions.get(), STDOUT_FILENO, outputPath->c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    } else {
        posix_spawn_file_actions_adddup2(actions.get(), out.write(), STDOUT_FILENO);
    }
    posix_spawn_file_actions_adddup2(actions.get(), err.write(), STDERR_FILENO);

    pid_t child = 0;
    if (posix_spawn(&child, words.front().c_str(), actions.get(), nullptr, argv.data(), environ) !=
        0) {
        throw std::runtime_error("could not start " + words.front());
    }
    out.closeWrite();
    err.closeWrite();

    CalculatorRun run;
    drain(outputPath ? nullptr : &out, err, run);
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            throw std::runtime_error("waitpid failed");
        }
    }
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

} // namespace

CalculatorRun runCalculatorProcess(const std::vector<std::string>& args) {
    return spawn(args, nullptr);
}

CalculatorRun runCalculatorProcessInto(const std::vector<std::string>& args,
                                       const std::string& outputPath) {
    return spawn(args, &outputPath);
}

} // namespace corvane::testing
