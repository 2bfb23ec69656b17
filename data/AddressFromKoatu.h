#pragma once
#include <QString>

class TDM2;

// The name of the smallest territorial unit the directories know for a
// territorial code (the first ten digits of a cadastral number): the
// settlement with its type, else the council, else the district ("м. " in
// front of a city that is no raion), else the oblast. Only the code's digits
// count. Double quotes come back escaped for the exchange file. Moves the
// module's oblast, district, council, settlement and settlement-type datasets
// and nothing else.
QString AddressFromKoatu(TDM2& dm2, const QString& code);
