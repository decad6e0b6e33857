#pragma once

#include "model/SelArray.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Small rules the editors share: the order of their lists, finding the item a
// list line stands for, line breaks of multi-line boxes, and the port field.

// The order in which the editors' lists show names: letters compared without
// regard to case, names equal in that sense ordered by their bytes so that the
// order is total and stable.
bool ListLess(std::string_view a, std::string_view b);
std::vector<std::string> SortedForList(std::vector<std::string> names);
// The names of a set's items in list order.
std::vector<std::string> SortedNames(const CSelArray& set);

bool StartsWithNoCase(std::string_view text, std::string_view prefix);

// The item a list line names. A file may hold two items whose names differ
// only in case; the exact name is preferred so that the line the user picked
// is the item that is edited or deleted, then the first match ignoring case.
CSelectable* FindForSelection(const CSelArray& set, std::string_view name);
// Removes and destroys exactly this item; false when the set does not hold it.
bool RemoveItem(CSelArray& set, const CSelectable* item);

// Multi-line boxes show a line break as one line feed; the stored texts hold
// carriage return and line feed pairs.
std::string ToStoredLineBreaks(std::string_view edited);
std::string ToEditLineBreaks(std::string_view stored);

// The port field takes a whole number from 1 to 65535. On refusal the message
// to show is put in refusal and nullopt is returned.
std::optional<std::uint16_t> ParsePort(std::string_view text, std::string& refusal);
