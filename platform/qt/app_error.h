#pragma once

#include <QString>
#include <exception>
#include <string>

namespace orbisk {

// A failure as the desktop programs' handlers see it: a number and a
// description, both handed on to the error logger. The numbers follow the
// classic runtime and serial-control catalogue, so a log reads the same
// whatever raised it.
class AppError : public std::exception {
public:
    AppError(int number, QString description);

    int number() const { return number_; }
    const QString& description() const { return description_; }
    const char* what() const noexcept override { return what_.c_str(); }

    // A file-system failure (errno value) with its number and text:
    // missing folder 76 "Path not found", missing file 53, no permission 70,
    // disk full 61, anything else 75 "Path/File access error".
    static AppError fromErrno(int err);
    // 9 "Subscript out of range": a reply, node or table entry that is not there.
    static AppError subscriptOutOfRange();
    // The failure a catch block handles, as the error logger shows it: an
    // AppError as it is, an index out of range (std::out_of_range) as
    // subscriptOutOfRange(). Any other exception goes on up. Call it only
    // inside a catch block.
    static AppError fromCurrentException();

private:
    int number_;
    QString description_;
    std::string what_;
};

// Error numbers the programs raise or test for.
namespace ErrorNumber {
constexpr int InvalidProcedureCall = 5;  // "Invalid procedure call or argument"
constexpr int Overflow = 6;
constexpr int SubscriptOutOfRange = 9;
constexpr int DivisionByZero = 11;
constexpr int TypeMismatch = 13;
constexpr int FileNotFound = 53;
constexpr int FileAlreadyExists = 58;
constexpr int DiskFull = 61;
constexpr int PermissionDenied = 70;
constexpr int PathFileAccess = 75;
constexpr int PathNotFound = 76;
constexpr int InvalidPropertyValue = 380;
constexpr int CancelSelected = 32755;   // save dialog cancelled
// Serial-port control.
constexpr int PortOpenNotAllowed = 8000; // operation not valid while open
constexpr int InvalidPortNumber = 8002;
constexpr int PortAlreadyOpen = 8005;
constexpr int DeviceNotOpen = 8012;
constexpr int CommStateFailed = 8015;
constexpr int PortNotOpen = 8018;        // Output/Input/InBufferCount on a closed port
constexpr int CommReadFailed = 8020;
constexpr int CommWriteFailed = 8021;
} // namespace ErrorNumber

} // namespace orbisk
