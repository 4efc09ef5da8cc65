// The pass builders: one function per program of a compilation. Each starts
// its stage of the --time report, builds the program's ArgList from the
// options (options.h), the names of util.h, the target description (layout.h,
// chipopts.h, placement.h) and the driver's state (drivermain.h), and hands it
// to run_pass; the result is run_pass's. Some do work around the run: the
// HTML page of what the pass made (--html), the removal of a failed pass's
// output, the start-up module of each link, the prototype header.
//
// Every word is a plain argument except the linker's placement and class
// options and the user's "-L-X=value" options, which are configurable
// (--getoption, --setoption).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "stringcache.h"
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

// The name of a file's page in the "html" directory of --html: the file's
// base name there (the listing utility's builder appends ".html").
InternedString html_page(const char *name);

// Listing utility: with `html` the page "<name>.html" of the source; else the
// listing "<name>lst", where the name is a stem.
bool build_listing(const char *name, const char *source, bool html);
// Preprocessor: the source into "<stem>pre" ("<stem>dep" under --scandep).
bool build_preprocess(const char *stem, const char *source);
// Parser: "<stem>pre" into "<stem>tov". With --proto the parser's prototype
// file "<stem>pro" becomes a header once the run has succeeded.
bool build_parse(const char *stem);
// The prototype header made from the parser's prototype lines ("extern ..."
// and "static ..." lines, in any order) of the source "<base>.c": the lines
// sorted, the extern ones and then the static ones each as a block that holds
// them under PROTOTYPES and with empty parameter lists otherwise.
std::string prototype_header(std::vector<std::string> lines, const char *base);
// Rewrites a prototype file in place as its header; the system's error text
// for the name on standard error when it cannot be read or written.
void rewrite_prototype_file(const char *path, const char *base);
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
// the bits. Intel HEX goes on to the HEX editor: the converter writes it under
// a temporary name and the editor writes the output file, so that the file
// appears under its name only with every edit done (an interrupted or failed
// edit leaves the name as it was). Another kind takes its bytes from `image`,
// the edited HEX file, when one is given.
bool build_hex_convert(const char *output, uint32_t bits, const char *image = nullptr);
// HEX editor: the image (with the user's HEX files) edited into `hex`.
bool build_hex_edit(const char *image, const char *hex, uint32_t bits);
// Librarian: the p-code library of the intermediate-code files, or the object
// library of the object list, named after the output.
bool build_library(bool pcode);
// Librarian: the modules of a library put in the order given (names: a Vector
// of texts).
bool build_library_order(const char *library, Vector *names);
// Cross-reference lister over "morvid.tmp".
bool build_cross_reference();
// The link step: the prelink (unless --runtime bit 0x20) and the final link,
// then the final symbol file is read (symt.h).
bool link_program();
// One linker run. Before it the start-up module "<stem>as" is written and
// assembled (unless --runtime bit 0x20); a failed assembly of it ends the
// driver with status 1. The final link reads the prelink's symbol file first.
bool build_link(bool prelink, const char *startup_stem);

// The file extension of an image kind's --output bit ("hex" for a bit that
// no kind holds).
const char *output_kind_extension(uint32_t bit);
