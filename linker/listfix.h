// Relocated listings. The assembler cannot print final addresses and
// relocated words, so beside each listing it writes a list fix-up file: the
// listing's text in LISTTEXT pieces, with a LISTFIX field wherever a value
// must be printed and CONDSKIP records around the pieces that the finished
// listing leaves out. An object module names the fix-up file and the
// listing to make in a LISTRELOC record; in pass 2, when every value is
// final, the linker reads the fix-up file, relocates each field with the
// expression machine of reloc.h and writes the listing.
//
// The listing appears under its name only when it is complete and the
// fix-up file was read without error; it never replaces an input or an
// output of the link.
#pragma once

// The LISTRELOC handler of pass 2 (nothing with --norlf or -R).
void list_fixup();
