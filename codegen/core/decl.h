// Declaration records: variables, functions, parameters, autos and typedefs
// ("[v"), structures and unions ("[s", "[u"), enumerations ("[c") and the
// source names of tags and members ("[n").
#pragma once

#include <vector>

#include "genmar.h"

struct TypeNode;

void readVarRecord(PcodeReader &r);
// Returns true when the structure's size changed.
bool readStructRecord(PcodeReader &r, int kind);
void readEnumRecord(PcodeReader &r);
void readNameRecord(PcodeReader &r);
// Lays out a structure or union; true when its size changed.
bool layoutStruct(TypeNode *type);
// The record dispatcher installed as the declaration seam.
void readDeclarationRecord(PcodeReader &r, int kind);
// The structure types that have pointer members (laid out again when
// pointer sizes change).
const std::vector<TypeNode *> &pointerStructTypes();
// Forgets the structure-definition table (start of a run, tests).
void declReset();
