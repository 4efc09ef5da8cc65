// The intermediate-code reader of genmar: records, pragma records, prefix
// expressions and line markers, read through the intermediate-code library.
#pragma once

#include <string>
#include <vector>

#include "genmar.h"

struct ExprNode;

// Reads every input: the listed files (p-code libraries, names ending in
// ".lpp", are set aside and read afterwards), or standard input.
void readInputs(const std::vector<std::string> *files);
// A name readInputs takes as a p-code library (".lpp", in any case).
bool isLibraryName(const std::string &name);
// An existing regular file that begins with the version line of the
// intermediate code.
bool isIntermediateCodeFile(const std::string &name);
// The record loop over one source.
void readRecords(PcodeReader &r);
// One module: a file or a library module, one block level deeper.
void readLibraryModule(PcodeReader &r);
// Whether a library module that defines `name` is wanted.
bool wantName(const char *name);
// The next token (nullptr at the end of input); valid until the next call.
const char *readToken(PcodeReader &r);
// One prefix expression appended to seq (entries in prefix order); false at
// the end of input.
bool readPrefixExpr(PcodeReader &r, Vector *seq);
// Same, starting with an already read token.
bool readPrefixExprFrom(PcodeReader &r, const char *first, Vector *seq);
// One expression read as a tree.
ExprNode *readExpr(PcodeReader &r);
// Skips white space and reads one character; message 714 when it is not c.
bool expectChar(PcodeReader &r, char c);
// The source file of the position that follows.
void setSourceFile(const char *name);
// Writes the file and line directives of the assembly output when they
// change (force writes the file directive again); nothing in a dry run.
void emitLineDirective(unsigned line, const char *file, bool force);
void lineDirectivesReset();
// The block steps of "{" and "}" (without the end-of-function steps).
void pushBlock();
void popBlock();
