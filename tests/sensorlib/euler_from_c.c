/* A user's C program: orbk.h, liborbk.a and the C++ runtime, nothing else. */
#include "sensorlib/orbk.h"
#include <stdio.h>
#include <stdlib.h>
void restoreAndDie(int sig) { (void)sig; } /* a user's name the library must not clash with */
int orb_port_path(void) { return 0; }
int main(int argc, char **argv)
{
    int port = argc > 1 ? atoi(argv[1]) : 1;
    float pitch = 0, roll = 0, yaw = 0;
    if (orbk_open_port(port, 38400, 8, 0, 1) != port || orbk_map_device(1, port) != 1) return 1;
    int rc = orbk_get_euler(1, &pitch, &roll, &yaw, 2);
    printf("%d pitch %.2f roll %.2f yaw %.2f\n", rc, pitch, roll, yaw);
    orbk_unmap_device(1);
    return rc == 1 ? 0 : 2;
}
