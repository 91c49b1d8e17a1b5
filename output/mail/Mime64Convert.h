#pragma once
// A converter between a binary file and a MIME Base64 text, driven by a command line:
//   mime64 infile [outfile] [-e] [-?]
// Encoding (-e) writes one MIME part header and the Base64 lines; decoding finds the
// Base64 sections of a mail or news text and writes each to the file its "name"
// parameter names (the last part of it, beside the input). Without an output file the
// result replaces the input. Reports go to standard output; a missing input and two
// sections for the input's name show a message.
//
// Results: 0 done (also when there was nothing to do), 1 the input cannot be opened,
// 2 two sections name the input file, 3 an output cannot be written or a section is no
// Base64.
int Mime64Convert(int argc, const char* const* argv);
