#pragma once
#include "drawing/EditorHost.h"

#include <QSize>
#include <QString>

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

// Every service of the editor window in one fake that writes down each call
// as its name and arguments ("RedrawTableOverlay", "DrawVertexMarkers -1 -1",
// "TNewPlan 12 Edit"), so that a test asserts on what the model asked and in
// which order. Installed in front of a slot, it passes each call on to the
// part installed there before (a real composer, say) after recording it. A
// test that needs a reaction of its own overrides the step and calls the
// fake's step first. It gives its slots back to the parts before it when it
// goes, so it is declared after the host and those parts.
class RecordingEditorServices : public EditorWindowSteps,
                                public PictureSteps,
                                public PictureNoteService,
                                public CalcTableService,
                                public NewRowCards {
public:
    RecordingEditorServices() = default;
    RecordingEditorServices(const RecordingEditorServices&) = delete;
    RecordingEditorServices& operator=(const RecordingEditorServices&) = delete;
    ~RecordingEditorServices() override {
        for (const auto& leave : Leave)
            leave();
    }

    std::vector<std::string> Calls;
    // The cards that open; all of them unless a test takes some away.
    std::set<Card> OpenCards{TNewAgro, TNewPlan, TNewPoints, TNewServitut, TNewLimination};
    // What PictureSize answers for every picture.
    std::optional<QSize> Size;
    // Steps recorded and not passed on ("ComposePicture": the model's
    // compositions counted, none drawn).
    std::set<std::string> Held;

    // The calls of that name.
    int count(const std::string& name) const {
        return int(std::count_if(Calls.begin(), Calls.end(), [&name](const std::string& call) {
            return call == name || call.rfind(name + ' ', 0) == 0;
        }));
    }

    // Installs the fake in the slot, in front of what was installed there.
    void InstallIn(ServiceSlot<EditorWindowSteps>& slot) { NextWindow = inFront(slot); }
    void InstallIn(ServiceSlot<PictureSteps>& slot) { NextPicture = inFront(slot); }
    void InstallIn(ServiceSlot<PictureNoteService>& slot) { NextNotes = inFront(slot); }
    void InstallIn(ServiceSlot<CalcTableService>& slot) { NextTable = inFront(slot); }
    void InstallIn(ServiceSlot<NewRowCards>& slot) { NextCards = inFront(slot); }
    // In every slot of the host.
    void InstallIn(EditorHost& host) {
        InstallIn(host.Window);
        InstallIn(host.Picture);
        InstallIn(host.Notes);
        InstallIn(host.Table);
        InstallIn(host.Cards);
    }

    void FillContourTabs() override {
        record("FillContourTabs");
        if (NextWindow && !Held.count("FillContourTabs"))
            NextWindow->FillContourTabs();
    }
    void VlmImageDblClick() override {
        record("VlmImageDblClick");
        if (NextWindow && !Held.count("VlmImageDblClick"))
            NextWindow->VlmImageDblClick();
    }
    void ComposePicture() override {
        record("ComposePicture");
        if (NextPicture && !Held.count("ComposePicture"))
            NextPicture->ComposePicture();
    }
    void DrawVertexMarkers(int object, int vertex) override {
        record("DrawVertexMarkers", object, vertex);
        if (NextPicture && !Held.count("DrawVertexMarkers"))
            NextPicture->DrawVertexMarkers(object, vertex);
    }
    void LoadPicture(int object) override {
        record("LoadPicture", object);
        if (NextNotes && !Held.count("LoadPicture"))
            NextNotes->LoadPicture(object);
    }
    void PlacePictureDefault(int object) override {
        record("PlacePictureDefault", object);
        if (NextNotes && !Held.count("PlacePictureDefault"))
            NextNotes->PlacePictureDefault(object);
    }
    bool FitPicture(int object) override {
        record("FitPicture", object);
        return NextNotes && !Held.count("FitPicture") && NextNotes->FitPicture(object);
    }
    void ReleasePictures() override {
        record("ReleasePictures");
        if (NextNotes && !Held.count("ReleasePictures"))
            NextNotes->ReleasePictures();
    }
    std::optional<QSize> PictureSize(int object) const override {
        if (Size)
            return Size;
        return NextNotes ? NextNotes->PictureSize(object) : std::nullopt;
    }
    void RedrawTableOverlay() override {
        record("RedrawTableOverlay");
        if (NextTable && !Held.count("RedrawTableOverlay"))
            NextTable->RedrawTableOverlay();
    }
    void ConstructionPick(double E, double N, const VlmTypes::TSelObjectItem& hit) override {
        record("ConstructionPick", E, N, hit.ObjectIndex, hit.VertexIndex);
        if (NextTable && !Held.count("ConstructionPick"))
            NextTable->ConstructionPick(E, N, hit);
    }
    bool Opens(Card card) const override { return OpenCards.count(card) > 0; }
    void Open(Card card, int key, const QString& Hint) override {
        static const char* const names[] = {"TNewAgro", "TNewPlan", "TNewPoints", "TNewServitut",
                                            "TNewLimination"};
        record(names[card], key, Hint);
        if (NextCards && !Held.count(names[card]))
            NextCards->Open(card, key, Hint);
    }

protected:
    template <class... Args> void record(const char* name, const Args&... args) {
        std::string call = name;
        ((call += ' ', call += text(args)), ...);
        Calls.push_back(call);
    }

private:
    template <class Service> Service* inFront(ServiceSlot<Service>& slot) {
        Service* before = slot.Installed() ? &*slot : nullptr;
        Service& self = *this;
        slot.Install(self);
        // Back to the part before, when the fake is still the one installed.
        Leave.push_back([&slot, &self, before] {
            if (&*slot != &self)
                return;
            slot.Release(self);
            if (before)
                slot.Install(*before);
        });
        return before;
    }
    static std::string text(const std::string& s) { return s; }
    static std::string text(const QString& s) { return s.toStdString(); }
    static std::string text(int v) { return std::to_string(v); }
    static std::string text(double v) { return QString::number(v).toStdString(); }

    EditorWindowSteps* NextWindow = nullptr;
    PictureSteps* NextPicture = nullptr;
    PictureNoteService* NextNotes = nullptr;
    CalcTableService* NextTable = nullptr;
    NewRowCards* NextCards = nullptr;
    std::vector<std::function<void()>> Leave;
};
