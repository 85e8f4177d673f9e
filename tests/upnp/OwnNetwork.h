#pragma once
#include <string>

// Why the program could not move into a network namespace of its own;
// empty when it did (see OwnNetwork.cpp). Every test that starts a server
// asserts this is empty first.
const std::string& OwnNetworkFailure();
