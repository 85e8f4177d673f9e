"""The end-to-end suite's support: a screen with a window manager, the program,
its network, servers and bus, and bounded waits."""
