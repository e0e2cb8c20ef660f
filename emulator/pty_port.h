// A pseudo-terminal linked into the port folder as COMn.
#ifndef ORBSIM_PTY_PORT_H
#define ORBSIM_PTY_PORT_H

#include <string>

namespace orbsim {

class PtyPort {
public:
    PtyPort() = default;
    ~PtyPort() { close(); }
    PtyPort(const PtyPort &) = delete;
    PtyPort &operator=(const PtyPort &) = delete;

    // Opens the master, makes the line raw, keeps a slave descriptor open
    // (so clients opening and closing never hang the master up), watches the
    // slave for clients, then links linkPath to the slave. The port is taken
    // while the lock file beside the link (linkPath + ".lock") is held: a
    // link another emulator holds is refused ("... already exists"), one
    // left behind is replaced.
    bool open(const std::string &linkPath, std::string *error);
    // Removes the link (when it is still ours) and closes everything.
    void close();

    int master() const { return master_; }
    int watch() const { return inotify_; }
    const std::string &slaveName() const { return slaveName_; }
    const std::string &linkPath() const { return linkPath_; }

    // The line speed a client set on the port, in baud; 0 when unknown.
    long lineSpeed() const;
    // The parity a client set, as far as a pty shows it: mark or space
    // (CMSPAR with or without PARODD), or another (none, even, odd: the
    // parity-enable bit itself does not show). Unseen: bytes read when no
    // client had the port open any more, so the setting is the one put back
    // on close, not the writer's.
    enum class Parity { Other, Mark, Space, Unseen };
    Parity lineParity() const;
    // Reads the open/close events of clients; returns the number of
    // clients that have the port open now.
    int updateClients();
    // Whether the last client closed the port since the previous call (even
    // if another has opened it since).
    bool takeAllClosed()
    {
        bool was = allClosed_;
        allClosed_ = false;
        return was;
    }
    int clients() const { return clients_; }
    // Throws away what was sent to the client but not read by it.
    void discardUnread();
    // Time a byte takes through the pty from one side to the other, measured
    // when the port opened (seconds).
    double transit() const { return transit_; }

private:
    double measureTransit();

    int master_ = -1;
    int slave_ = -1;
    int inotify_ = -1;
    int lock_ = -1;
    int clients_ = 0;
    bool allClosed_ = false;
    double transit_ = 0;
    std::string slaveName_;
    std::string linkPath_;
};

} // namespace orbsim

#endif
