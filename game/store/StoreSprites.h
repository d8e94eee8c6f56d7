#pragma once
// The store's own pictures, drawn in code and registered with the UI under "Store/...": a bucket of each
// product (plain, pink and blue popcorn), shown on the sign board of the order.
namespace game {

class StoreSprites {
  public:
    static constexpr const char* PRODUCT[3] = {"Store/Corn_0", "Store/Corn_1", "Store/Corn_2"};
    static constexpr int SIZE = 160;

    // Registers every picture with the UI system; later calls for the same UI system do nothing.
    static void Register();
};

} // namespace game
