// Instruction emission: the walk over a labelled statement tree, the
// template interpreter that turns each rule's template into assembly lines,
// the expander of rewrite texts, the rewrite phase that hands operations to
// run-time routines, and the template escapes that carry target knowledge
// the rule texts cannot express.
#pragma once

#include <cstdint>
#include <string>

#include "backend_calls.h"

struct ExprNode;
struct Symbol;

// ---- statement entry ----
// Writes one labelled statement (install as matchcontext().emitStatement too).
void emitStatement(ExprNode *tree);
// The statement tree after every rewrite, simplified; the argument may have
// been freed.
ExprNode *nodeRewrite(ExprNode *tree);
// One rewrite somewhere in the subtree (the rewritten subtree, or the node
// with one child replaced); nullptr when nothing in it is covered by the
// rewrite goal.
ExprNode *applyRewrite(ExprNode *node);

// ---- the template interpreter ----
void emitTree(ExprNode *node);
// Interprets a template or operand text for a node at a rule level (0 the
// operator level); also used by target code that writes fixed sequences.
void emitTemplate(ExprNode *node, const char *text, int level);
// Fills the placeholders of a rewrite text; the result lives in a shared
// buffer until the next call.
const char *expandRuleText(ExprNode *node, const char *text);
// The target's floating formats, floatRound and floatBits: backend_calls.h
// (the core folds and writes floating constants through them).

// ---- escapes ----
// Expands escape `code` for a node; returns the new share index.
int expandEscape(ExprNode *node, unsigned code, int shareIndex, int level);
// True when the operand is immediate (a constant or a link-time constant
// address) rather than a file register.
bool isImmediateOperand(ExprNode *node, int level);
void retlwTable(ExprNode *node);

// Facts and services of records owned by other phases. A hook left null
// falls back to the stated default, so the interpreter runs on its own.
struct EmitHooks {
    // Assembly name of a symbol (default: its assembly name, else its name).
    const char *(*symAsmName)(const Symbol *) = nullptr;
    // Register of a variable kept in a register (0 when none).
    unsigned (*symRegister)(const Symbol *) = nullptr;
    // Sum of the frame words of the current function that the argument area
    // starts at: two words for "IN", three for "I>" and "I<".
    int32_t (*argAreaBase)(const Symbol *func, bool threeWords) = nullptr;
    // Switch text of a "[\\" node for the letter O.
    void (*switchText)(ExprNode *node) = nullptr;
    // Line directive (line, file, force) and copied assembly lines.
    void (*emitLineDirective)(unsigned line, const char *file, bool force) = nullptr;
    void (*emitAsmLine)(ExprNode *node) = nullptr;
    // Position of a node made current.
    void (*setSourceFromNode)(const ExprNode *node) = nullptr;
};

// Run state of emission; one per program.
struct EmitState {
    // Template interpreter.
    int16_t shareIndex = 0;
    int16_t shareCount = 0;
    uint16_t shareSize = 0;       // size of the value the shares divide (0: the printed object's)
    int16_t paramOffset = 0;
    int16_t paramHigh = 0;        // high-water mark of paramOffset
    uint16_t nestLevel = 0;
    bool lineTabbed = false;      // the first blank of the line became a tab
    const char *pendingLineComment = nullptr;
    std::string deferredText;     // "Z+" text
    ExprNode *deferredNode = nullptr;
    int deferredLevel = 0;
    bool asmLineCopied = false;   // an assembly line was copied since the last flush
    // Escapes (the frame bank and the level-call mark are the entry code's).
    int rememberedBank = -3;
    bool fptableRequested = false;
    bool levelFptableRequested = false;
    EmitHooks hooks;
};
EmitState &emitstate();
// Everything back to the start state (hooks included).
void emitstate_reset();
