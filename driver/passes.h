// The pass builders: one function per program of a compilation. Each starts
// its stage of the --time report, builds the program's ArgList from the
// options (options.h), the names of util.h and the driver's state
// (drivermain.h), and hands it to run_pass; the result is run_pass's.
//
// So far each builder gives its program what the order of the passes rests
// on: the files it reads and writes, the mode it runs in and, for the
// preprocessor, the driver's option list. The programs' remaining options are
// added here, builder by builder, as their full command lines are written.
#pragma once

#include <cstdint>
#include <vector>

#include "vector.h"

// Stage names of the --time report.
inline constexpr const char *kStagePreprocessor = "Preprocessor";
inline constexpr const char *kStageParser = "Parser";
inline constexpr const char *kStageCodegen = "Code generator";
inline constexpr const char *kStageAssembler = "Assembler";
inline constexpr const char *kStageLinker = "Linker";
inline constexpr const char *kStageConversion = "Output file conversion";
inline constexpr const char *kStageLibrary = "Library builder";
inline constexpr const char *kStageCrossRef = "Cross reference";

// Listing utility: with `html` the page "<name>.html" of the source; else the
// listing "<name>lst", where the name is a stem.
bool build_listing(const char *name, const char *source, bool html);
// Preprocessor: the source into "<stem>pre" ("<stem>dep" under --scandep).
bool build_preprocess(const char *stem, const char *source);
// Parser: "<stem>pre" into "<stem>tov".
bool build_parse(const char *stem);
// Code generator over the input list. The scan run writes the printf feature
// list into `output` (the driver's temp0); the full run writes the assembly
// file, "<output>as" when it is kept, else temp0. The name of the assembly
// file written; null after a failure.
const char *build_codegen(const char *output, const std::vector<const char *> &inputs, bool scan);
// Assembler: the source into "<stem>obj" ("<stem>as" under -S). After a
// failure (without -S) the object file is removed.
bool build_assemble(const char *stem, const char *source, bool assembly_source, bool startup);
// Debug-format converter: one --output bit from the HEX file and the symbol
// file; success without a run for a bit that is no debug format.
bool build_debug_output(const char *hex, const char *symbols, uint32_t bit);
// Object-to-HEX converter: "l.obj" into the output file for the image kind of
// the bits; Intel HEX is then rewritten by the HEX editor.
bool build_hex_convert(const char *output, uint32_t bits);
bool build_hex_edit(const char *hex, uint32_t bits);
// Librarian: the p-code library of the intermediate-code files, or the object
// library of the object list, named after the output.
bool build_library(bool pcode);
// Librarian: the modules of a library put in the order given (names: a Vector
// of texts).
bool build_library_order(const char *library, Vector *names);
// Cross-reference lister over "morvid.tmp".
bool build_cross_reference();
// The link step: the prelink (unless --runtime bit 0x20) and the final link.
bool link_program();
bool build_link(bool prelink, const char *startup_stem);

// The file extension of an image kind's --output bit ("hex" for a bit that
// no kind holds).
const char *output_kind_extension(uint32_t bit);
