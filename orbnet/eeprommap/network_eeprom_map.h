#pragma once

#include "common/eeprom/eeprom_map.h"
#include "common/eeprom/eeprom_walk.h"

#include <QPointer>

namespace orbisk {
class ReplyDeadline;
}

namespace orbnet {

// The walk of orbnet's EEPROM map on one node: the short read (0x80 + node
// with mark parity, the byte address with space parity, a two-byte reply)
// and the short write (six bytes, mark parity, no reply read), one word per
// 100 ms tick.
//
// A read tick takes what waits: exactly two bytes are the word, anything else
// (nothing included) asks for the same word again, without a message. A node
// that sends nothing at all for the common reply deadline (2 s) ends the read:
// the port closes, one box names the node that did not answer, and `ended`
// gets Silent. Every request switches the line back to mark first. The line settings (CurrentCommSettings) carry
// space parity only between a request's address byte and its reply: when
// the walk ends or is stopped, the port closes and they are mark again.
class NetworkEEPROMWalk : public orbisk::EEPROMWalk {
    Q_OBJECT
public:
    NetworkEEPROMWalk(MSComm& port, QWidget* window, int node);
    ~NetworkEEPROMWalk() override;

    int node() const { return node_; }

protected:
    void openPort() override;
    void sendRead() override;
    void readTick() override;
    void writeTick() override;
    void release() override;

private:
    // Back to mark parity on the settings and, when given, on the open port.
    void toMark(MSComm* open);
    // The reply deadline passed with nothing from the node.
    void silent();

    int node_;
    bool space_ = false;   // CurrentCommSettings carry space parity
    // Armed by a request while nothing has come since the last answer.
    QPointer<orbisk::ReplyDeadline> silence_;
};

// orbnet's EEPROM map ("EEPROM Map for Address: n") of node n, the node
// chosen when it loads: every request of the window goes to that node, as
// its caption says. It reads the node every time the user comes to it from
// another window of the program (not when its own box or the matrix viewer
// closes, not while a walk runs). A write sends every word that was read or
// edited and that the view lets the user edit, the last (byte address 254)
// included, except a value read outside its field's limits: it is shown as
// read and left on the node. Write is
// offered only after a read that completed. A field the user changes takes
// the modified mark until the next Read: the mark says what changed since the
// Read, and a write leaves it. Shift+F11 does nothing. After a write the node
// tables take the node's gain scales; Return during a write says how many
// words went out.
class NetworkEEPROMmap : public orbisk::EEPROMmap {
    Q_OBJECT
public:
    explicit NetworkEEPROMmap(int node, QWidget* parent = nullptr);

    int node() const { return node_; }

    // Fields 65, 115 and 116 into the node tables' gyro, accelerometer and
    // magnetometer gain scales at address node (the fields read or entered).
    void UpdateNodeGainScales(int node);

private:
    static Params params(int node);
    void afterWrite();

    int node_;
};

// The node a new map works on: the address at SelectedIndex of ActiveNodes
// (the first node when the index is out of range); 0 when there are none.
int selectedNetworkNode();

// The map of the selected node as a child window of the frame (or a window
// of its own without one): an open map of that node comes to the front; an
// idle map of another node is closed first, while one that still reads or
// writes stays: the user is told so and that map comes to the front instead.
// Nullptr when no node is active.
NetworkEEPROMmap* showNetworkEEPROMmap();

} // namespace orbnet
