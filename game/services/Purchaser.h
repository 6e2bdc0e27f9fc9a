#pragma once
// Gold packs through the platform's purchase service. One process-wide instance: the first one
// created survives scene loads, a later copy destroys its own object.
//
// Gold is granted only for a purchase whose receipt the store verifies, and only once per
// transaction: the grant and the transaction's mark are saved together, then the store is told
// the purchase is complete. A kill at any moment therefore neither loses a paid pack (the store
// delivers it again at the next start) nor grants it twice. Every call is written to the
// services log ("purchases").
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/services/Services.h"

class Purchaser : public rw::Component, public rw::PurchaseListener {
  RW_COMPONENT(Purchaser)
 public:
  struct Pack {
    const char* productId;
    int gold;
  };
  static constexpr Pack kPacks[] = {{"buy_50_coin", 50},     {"buy_150_coin", 150},
                                    {"buy_300_coin", 300},   {"buy_500_coin", 500},
                                    {"buy_750_coin", 750},   {"buy_1200_coin", 1200},
                                    {"buy_1800_coin", 1800}, {"buy_2500_coin", 2500}};

  static inline rw::Weak<Purchaser> instance;

  std::string gold_50 = "buy_50_coin", gold_150 = "buy_150_coin", gold_300 = "buy_300_coin",
              gold_500 = "buy_500_coin", gold_750 = "buy_750_coin", gold_1200 = "buy_1200_coin",
              gold_1800 = "buy_1800_coin", gold_2500 = "buy_2500_coin";

  void Buy_gold_50() { BuyProductID(gold_50); }
  void Buy_gold_150() { BuyProductID(gold_150); }
  void Buy_gold_300() { BuyProductID(gold_300); }
  void Buy_gold_500() { BuyProductID(gold_500); }
  void Buy_gold_750() { BuyProductID(gold_750); }
  void Buy_gold_1200() { BuyProductID(gold_1200); }
  void Buy_gold_1800() { BuyProductID(gold_1800); }
  void Buy_gold_2500() { BuyProductID(gold_2500); }
  void BuyProductID(const std::string& productId);
  bool IsInitialized() const;
  void InitializePurchasing();
  // The store's display price of a pack ("" when the store does not sell it).
  std::string priceOf(const std::string& productId) const;

  // [SECTION] Store callbacks
  void onInitialized(const std::vector<rw::StoreProduct>& products) override;
  void onInitializeFailed(const std::string& reason) override;
  bool processPurchase(const rw::PurchaseReceipt& purchase) override;
  void onPurchaseFailed(const std::string& productId, rw::PurchaseFailure reason) override;

  void onCreate() override;
  void onStart() override;
  void onDestroy() override;

  static void describe(rw::TypeBuilder<Purchaser>& t);

 private:
  bool isCopy_ = false;
  bool initialized_ = false;
};
