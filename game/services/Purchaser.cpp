/*
 * Takes a gold pack from the product list to the player's balance. onStart hands the product ids
 * and this object, as listener, to the purchase service; its answer in onInitialized opens
 * BuyProductID, which only starts a purchase. The gold is added later, in processPurchase, whose
 * return value tells the service whether the purchase is settled. The balance and the marks of
 * granted transactions share one preferences store.
 */
#include "game/services/Purchaser.h"

#include "engine/core/Log.h"
#include "engine/services/ServicesLog.h"
#include "engine/store/Prefs.h"
#include "game/frontend/ProfileKeys.h"

namespace {
void recordPurchase(const char* call, nlohmann::json args = nlohmann::json::array()) {
  rw::ServicesLog::record("purchases", call, std::move(args));
}
}  // namespace

void Purchaser::onCreate() {
  if (!rw::keepSingleton(instance, this)) isCopy_ = true;
}

void Purchaser::onStart() {
  if (isCopy_) return;
  if (!initialized_) InitializePurchasing();
}

void Purchaser::onDestroy() {
  // InitializePurchasing gave the service a raw pointer to this object, so it has to be withdrawn
  // before the object goes. onStart does not register a copy, so a copy has nothing to withdraw.
  if (!isCopy_) rw::Services::purchases().detach(this);
}

bool Purchaser::IsInitialized() const { return initialized_; }

void Purchaser::InitializePurchasing() {
  // Only a successful answer sets the flag, so after a failed start a further call asks the
  // service again.
  if (IsInitialized()) return;
  recordPurchase("InitializePurchasing");
  std::vector<std::string> ids;
  // The ids come from the same table that processPurchase searches, so each product requested here
  // has a gold amount to grant.
  for (const Pack& p : kPacks) ids.emplace_back(p.productId);
  rw::Services::purchases().initialize(ids, this);
}

std::string Purchaser::priceOf(const std::string& productId) const {
  const rw::StoreProduct* p = rw::Services::purchases().product(productId);
  return p && p->availableToPurchase ? p->price : std::string();
}

void Purchaser::BuyProductID(const std::string& productId) {
  // Recorded ahead of the checks, so refused attempts show up in the log too.
  recordPurchase("BuyProductID", {productId});
  if (!IsInitialized()) {
    rw::log::info("BuyProductID FAIL. Not initialized.");
    return;
  }
  const rw::StoreProduct* p = rw::Services::purchases().product(productId);
  if (!p || !p->availableToPurchase) {
    rw::log::info(
        "BuyProductID: FAIL. Not purchasing product, either is not found or is not available "
        "for purchase");
    return;
  }
  rw::log::info("Purchasing product asychronously: '{}'", productId);
  // Nothing is granted on return from here; the outcome arrives through processPurchase or
  // onPurchaseFailed.
  rw::Services::purchases().purchase(productId);
}

void Purchaser::onInitialized(const std::vector<rw::StoreProduct>&) {
  rw::log::info("OnInitialized: PASS");
  // The product list is not kept: priceOf and BuyProductID ask the service for the current product
  // each time.
  initialized_ = true;
}

void Purchaser::onInitializeFailed(const std::string& reason) {
  rw::log::info("OnInitializeFailed InitializationFailureReason:{}", reason);
}

// True means the purchase is settled, now or earlier; false leaves it unconfirmed. The checks run
// from receipt to known pack to earlier grant, and the balance is touched only after all three.
bool Purchaser::processPurchase(const rw::PurchaseReceipt& purchase) {
  // The product id alone proves nothing: only the store's own record of a paid transaction does.
  if (!rw::Services::purchases().verify(purchase)) {
    rw::log::warn("ProcessPurchase: FAIL. Receipt of '{}' not verified; nothing granted",
                  purchase.productId);
    recordPurchase("ProcessPurchase", {purchase.productId, "unverified"});
    return false;
  }
  const Pack* pack = nullptr;
  for (const Pack& p : kPacks)
    if (purchase.productId == p.productId) pack = &p;
  if (!pack) {
    // Paid for but not ours to grant: it stays with the store, pending, rather than vanish.
    rw::log::warn("ProcessPurchase: FAIL. Unrecognized product: '{}'", purchase.productId);
    recordPurchase("ProcessPurchase", {purchase.productId, "unrecognized"});
    return false;
  }
  auto& store = rw::prefs();
  // The mark is keyed by transaction, not by product, so buying the same pack twice pays out twice
  // while one transaction delivered twice pays once.
  const std::string mark = keys::grantedPurchaseKey(purchase.transactionId);
  if (store.hasKey(mark)) {
    // Granted and saved before a kill cut off the confirmation: confirm only.
    recordPurchase("ProcessPurchase", {purchase.productId, "already granted"});
    return true;
  }
  // Both values are set before the single save. With 120 gold and "buy_150_coin", the store then
  // holds 270 gold and a mark of 150; saving between the two lines would let a kill leave the gold
  // without its mark.
  store.setInt(keys::gold, store.getInt(keys::gold) + pack->gold);
  store.setInt(mark, pack->gold);
  store.save();
  recordPurchase("ProcessPurchase", {purchase.productId, "granted", pack->gold});
  return true;
}

// No gold or mark has been written at this point, so a failed purchase has nothing to undo.
void Purchaser::onPurchaseFailed(const std::string& productId, rw::PurchaseFailure reason) {
  rw::log::info("OnPurchaseFailed: FAIL. Product: '{}', PurchaseFailureReason: {}", productId,
                rw::purchaseFailureName(reason));
}

void Purchaser::describe(rw::TypeBuilder<Purchaser>& t) {
  using P = Purchaser;
  t.field("gold_50", &P::gold_50)
      .field("gold_150", &P::gold_150)
      .field("gold_300", &P::gold_300)
      .field("gold_500", &P::gold_500)
      .field("gold_750", &P::gold_750)
      .field("gold_1200", &P::gold_1200)
      .field("gold_1800", &P::gold_1800)
      .field("gold_2500", &P::gold_2500)
      .method("Buy_gold_50", &P::Buy_gold_50)
      .method("Buy_gold_150", &P::Buy_gold_150)
      .method("Buy_gold_300", &P::Buy_gold_300)
      .method("Buy_gold_500", &P::Buy_gold_500)
      .method("Buy_gold_750", &P::Buy_gold_750)
      .method("Buy_gold_1200", &P::Buy_gold_1200)
      .method("Buy_gold_1800", &P::Buy_gold_1800)
      .method("Buy_gold_2500", &P::Buy_gold_2500)
      .method("BuyProductID", &P::BuyProductID)
      .method("InitializePurchasing", &P::InitializePurchasing);
}
