// Opening the store links of the cross-promotion buttons: a promotion link by
// its number, or a configured link by its key. The links themselves are
// configuration of the app scene ("promo1" .. "promo30", "developerPageUrl").
// Each waits for the parent gate; under child mode none opens.
#pragma once
#include <string_view>

namespace pz {
class World;
}

void openLink(pz::World& world, std::string_view key);
/// Opens promotion link `number` (1 .. 30).
void openPromoLink(pz::World& world, int number);
