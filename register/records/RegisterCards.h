#pragma once
#include "forms/CardKit.h"

// The parcel register's cards and list pickers, by name.
namespace Cards {
const QList<CardSpec>& cards();
const CardSpec* card(const QString& name);
const QList<PickerSpec>& pickers();
const PickerSpec* picker(const QString& name);
} // namespace Cards
