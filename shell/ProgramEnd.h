#pragma once
// A window with work to finish when the program ends (a document to save):
// once the user has confirmed leaving and every window's edits are settled,
// the main frame asks each of its windows that has such work, before any
// window goes.
class ProgramEndWork {
public:
    virtual ~ProgramEndWork() = default;
    virtual void ProgramEnding() = 0;
};
