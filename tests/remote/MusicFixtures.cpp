// The music tests' song writer, shared: the media controls drive the same songs.
#include "../music/MusicFixtures.cpp"
