#pragma once
#include "common/VlmTypes.h"

#include <QVector>

// What the parcel picture reads of the traverse calculation window: the
// window is created unseen on first use and kept; its check items; its
// scheme objects, rebuilt for the project current in DM3.TGeodetic by
// LoadProjectObjects. The geodetic computations connect it at start-up;
// unconnected, the traverse layer draws nothing.
class TraverseScheme {
public:
    virtual ~TraverseScheme() = default;

    // Whether the calculation window exists; Create makes it, not shown.
    virtual bool Exists() const = 0;
    virtual void Create() = 0;

    // The window's check items read by the picture.
    enum Item {
        nViewColor,  // "рисунка в цвете"
        nViewPoints, // "пикетов"
        NShowLine,   // "расстояний"
        NShowCut,    // "измеренных углов"
    };
    virtual bool Checked(Item item) const = 0;
    virtual void SetChecked(Item item, bool on) = 0;

    // Rebuilds the scheme objects of the current project.
    virtual void LoadProjectObjects() = 0;
    virtual const QVector<VlmTypes::TMapObject>& Objects() const = 0;
};

namespace TraverseSchemeLink {
// The connected scheme; null until connected. The caller keeps ownership.
void Set(TraverseScheme* scheme);
TraverseScheme* Get();
} // namespace TraverseSchemeLink
