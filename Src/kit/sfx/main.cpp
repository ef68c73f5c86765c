/*
 * Hands the command line to the self-extractor and returns its exit code.
 */
#include "kit/archives/SelfExtractor.h"

int main(int argc, char** argv) { return tw::RunSelfExtractor(argc, argv); }
