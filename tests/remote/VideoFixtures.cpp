// The video tests' fixture makers, shared: the media controls follow a video too.
#include "../video/VideoFixtures.cpp"
