// The program takes no command-line options: the arguments are ignored.

#include "run.hpp"

namespace plumea {

int main() { return plumea_lib::run(); }

}  // namespace plumea

int main() { return plumea::main(); }
