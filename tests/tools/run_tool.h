// Runs a console tool as a child process and collects what it printed.
#pragma once
#include <string>
#include <vector>

namespace orbtest {

struct ToolRun {
    std::string out;  // everything on standard output
    int status = -1;  // exit status, or -1 when it did not end by itself
    bool timedOut = false;
};

struct ToolOptions {
    std::string portDir;      // ORBISK_PORTS for the child
    std::string input;        // standard input from a pipe holding this
    int inputFd = -1;         // or this descriptor (a terminal, say)
    int timeoutMs = 60000;
    // With inputFd a terminal: the tool runs in a session of its own with
    // that terminal as its controlling terminal, in a background process
    // group (another group holds the foreground), as after "tool &".
    bool background = false;
};

// Path of a tool built beside the tests ("orbk", "orbkdual", ...).
std::string toolPath(const std::string &name);

ToolRun runTool(const std::string &name, const std::vector<std::string> &args, const ToolOptions &options);

// A child process whose output is read as it comes, for tests that act on it
// while it runs.
class RunningTool {
public:
    RunningTool(const std::string &name, const std::vector<std::string> &args, const ToolOptions &options);
    ~RunningTool();
    RunningTool(const RunningTool &) = delete;
    RunningTool &operator=(const RunningTool &) = delete;

    bool started() const { return pid_ > 0; }
    // Reads output until text has appeared or the time is up.
    bool waitFor(const std::string &text, int timeoutMs);
    // Reads output until text has appeared count times or the time is up.
    bool waitForCount(const std::string &text, size_t count, int timeoutMs);
    void signal(int sig);
    // Closes the reading end of the tool's output: its next write meets a
    // closed pipe.
    void closeOutput();
    // Waits for the end and reads the rest of the output.
    ToolRun finish(int timeoutMs);
    const std::string &out() const { return out_; }

private:
    void readSome(int waitMs);
    int pid_ = -1;
    int outFd_ = -1;
    std::string out_;
};

} // namespace orbtest
