// Read-timing loop: 100 instantaneous-matrix reads timed in whole seconds.
#include "sensorlib/orbk.h"
#include "tools/toolkit.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

using namespace orbktool;

int main(int argc, char **argv)
{
    lineBuffered();
    int status = 0;
    // Prints the banner, opens the port at 38400 and binds device 1. It returns false with status
    // 1 for a bad port and -1 when the open or the bind fails.
    if (!startOnePort(argc, argv, "Orbel Iteration Test\n", "usage:  orbkloop <portNumber>\n", &status))
        return status;
    char *firmware = printSensorInfo(1);

    const int reads = 100;
    std::printf("Instantaneous orientation matrix - read %d times\n", reads);
    // time() counts whole seconds, so 100 reads taking 0.7 s print 0 and an average of 0.0000.
    std::time_t start = std::time(nullptr);
    int failures = 0;
    float m[3][3];
    for (int i = 0; i < reads; ++i)
        if (orbk_get_matrix(1, m, 1) < 0) ++failures;
    int seconds = (int)(std::time(nullptr) - start);
    std::printf("Time to complete %d reads: %d\n", reads, seconds);
    std::printf("Average time per read %3.4f sec\n", seconds / (double)reads);
    if (failures == 0) std::printf("No failures.\n");
    else std::printf("Failed %d times.\n", failures);

    std::free(firmware);
    orbk_unmap_device(1);
    return 0;
}
