// What the four console tools share: number arguments, the port and device
// steps of their start, and the printed blocks of sensor values.
#pragma once

namespace orbktool {

// Output goes out line by line, so a tool stopped from outside has printed
// what it did.
void lineBuffered();

// Optional blanks and sign, then decimal digits up to the first other
// character; no digits give 0. Too large a number saturates at the int
// limits, so it fails a range check like any other bad number.
int number(const char *text);

bool validPort(int port);

// The first usage line given, then "        valid ports are 1..9, default is 1".
void usage(const char *first);

// Opens a port (8 data bits, no parity, one stop bit) and prints failLine and
// the comm-error line (status, its text and the cause) on failure, okFormat with the port on success. Gives
// the open's status.
int openPort(int port, int baud, const char *failLine = "port open failed.\n",
             const char *okFormat = "Port is open as #%d - OK.\n");

// Binds the device to the port; prints failLine and the status text on
// failure, okFormat (when given) with the device number on success. Gives the
// binding's result.
int bindDevice(int device, int port, const char *failLine = "Could not map the Device to a Port\n",
               const char *okFormat = "Device Number is #: %d\n\n");

// The start of the one-sensor tools: banner, the port argument (default 1),
// the port opened at 38400 and device 1 bound to it. False when the tool
// ends here, with its exit status in *status.
bool startOnePort(int argc, char **argv, const char *banner, const char *usageLine, int *status);

// Serial number and firmware of the device, each followed by a blank line.
// Gives the firmware text buffer, which the tool releases at its end.
char *printSensorInfo(int device);

// "Serial #: ..." or "S/N Error - : ..."; gives the call's status.
int printSerial(int device);
// "Firmware " and "#: <text>" or the error line; gives the call's status.
int printFirmware(int device, char *text);

void printError(int status);
void printQuaternion(const float q[4]);
void printVectors(const float mag[3], const float accel[3], const float rate[3]);
void printMatrix(const float m[3][3]);
void printEuler(float pitch, float roll, float yaw);

// The firmware text buffer, cleared so a version word of 0 prints an empty text.
char *newFirmwareBuffer();

} // namespace orbktool
