// The local store's ledger (purchases.db) and its purchase dialog. Each state change is its own
// committed statement, so a killed process leaves every paid transaction on record.
#include <sqlite3.h>

#include <cstdio>

#include "engine/core/Log.h"
#include "engine/services/LocalServices.h"
#include "engine/services/ProfileDb.h"
#include "engine/services/ServicesLog.h"
#include "engine/store/Prefs.h"

namespace rw {
namespace {

// tx may be NULL because a row is inserted before its id is known; SQLite's UNIQUE allows several
// NULLs. The states used are open, paid, consumed, cancelled and declined.
constexpr const char* kPurchasesSchema =
    "CREATE TABLE IF NOT EXISTS purchases (seq INTEGER PRIMARY KEY AUTOINCREMENT,"
    " tx TEXT UNIQUE, product TEXT NOT NULL, price TEXT NOT NULL, state TEXT NOT NULL,"
    " receipt TEXT NOT NULL DEFAULT '', unix_time REAL NOT NULL);";

ProfileDb& ledgerDb() {
  static ProfileDb db("purchases.db", kPurchasesSchema, "purchases");
  return db;
}

void record(const char* call, nlohmann::json args) {
  ServicesLog::record("purchases", call, std::move(args));
}

bool setState(const std::string& tx, const char* state, const std::string* receipt = nullptr) {
  Stmt st(ledgerDb(), receipt ? "UPDATE purchases SET state = ?, receipt = ? WHERE tx = ?"
                              : "UPDATE purchases SET state = ? WHERE tx = ?");
  if (!st) return false;
  // The running index keeps the bindings in step with the chosen SQL: tx is parameter 3 when a
  // receipt is given and 2 when it is not.
  int i = 1;
  sqlite3_bind_text(st.s, i++, state, -1, SQLITE_TRANSIENT);
  if (receipt) sqlite3_bind_text(st.s, i++, receipt->c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(st.s, i, tx.c_str(), -1, SQLITE_TRANSIENT);
  return sqlite3_step(st.s) == SQLITE_DONE;
}

// A new open transaction; its id is its ledger sequence number, so ids never repeat.
std::string openTransaction(const StoreProduct& p) {
  Stmt st(ledgerDb(),
          "INSERT INTO purchases (product, price, state, unix_time) VALUES (?, ?, 'open', ?)");
  if (!st) return {};
  sqlite3_bind_text(st.s, 1, p.id.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_text(st.s, 2, p.price.c_str(), -1, SQLITE_TRANSIENT);
  sqlite3_bind_double(st.s, 3, unixNow());
  if (sqlite3_step(st.s) != SQLITE_DONE) return {};
  // The row must exist before it can be named: sequence number 42 becomes "local-00000042". If
  // naming fails, the row stays open without a tx and the next initialize() cancels it.
  const long long seq = sqlite3_last_insert_rowid(ledgerDb().get());
  char id[32];
  std::snprintf(id, sizeof id, "local-%08lld", seq);
  Stmt name(ledgerDb(), "UPDATE purchases SET tx = ? WHERE seq = ?");
  if (!name) return {};
  sqlite3_bind_text(name.s, 1, id, -1, SQLITE_TRANSIENT);
  sqlite3_bind_int64(name.s, 2, seq);
  return sqlite3_step(name.s) == SQLITE_DONE ? std::string(id) : std::string();
}

}  // namespace

// Rebuilds the product list, settles what the last run left behind, then reports to the listener.
// The listener is held as a plain pointer, so it must be detached before it is destroyed.
void LocalPurchases::initialize(const std::vector<std::string>& productIds,
                                PurchaseListener* listener) {
  listener_ = listener;
  products_.clear();
  const nlohmann::json& all = ServiceSettings::all();
  const auto pointer = nlohmann::json::json_pointer("/purchases/products");
  const nlohmann::json listed = all.contains(pointer) ? all.at(pointer) : nlohmann::json::object();
  for (const std::string& id : productIds) {
    StoreProduct p;
    p.id = id;
    // An id missing from the settings still gets an entry, but without title or price. A listed
    // product can be bought only when its price is not empty.
    if (listed.is_object() && listed.contains(id) && listed[id].is_object()) {
      const nlohmann::json& d = listed[id];
      p.title = d.value("title", id);
      p.price = d.value("price", "");
      p.availableToPurchase = !p.price.empty();
    }
    products_.push_back(std::move(p));
  }
  if (!ledgerDb().get()) {
    initialized_ = false;
    if (listener_) listener_->onInitializeFailed("AppNotKnown");
    return;
  }
  // A dialog the last run left open was never paid.
  ledgerDb().exec("UPDATE purchases SET state = 'cancelled' WHERE state = 'open';");
  // Set before the callback, so a listener may start a purchase from onInitialized(). Paid rows
  // follow afterwards, when the listener already has its products.
  initialized_ = true;
  if (listener_) listener_->onInitialized(products_);
  deliverPaid();
}

void LocalPurchases::detach(PurchaseListener* listener) {
  // The comparison stops an old listener from removing the one that replaced it.
  if (listener_ == listener) listener_ = nullptr;
}

const StoreProduct* LocalPurchases::product(const std::string& id) const {
  for (const StoreProduct& p : products_)
    if (p.id == id) return &p;
  return nullptr;
}

void LocalPurchases::purchase(const std::string& productId) {
  const StoreProduct* p = product(productId);
  // One dialog at a time: a purchase made while another is open is reported as ProductUnavailable.
  if (!initialized_ || !p || !p->availableToPurchase || dialog_) {
    const PurchaseFailure why =
        !initialized_ ? PurchaseFailure::NotInitialized : PurchaseFailure::ProductUnavailable;
    record("PurchaseFailed", {productId, purchaseFailureName(why)});
    if (listener_) listener_->onPurchaseFailed(productId, why);
    return;
  }
  // The ledger row comes before the dialog, so each dialog has a transaction to settle. Without a
  // row the purchase fails as PaymentDeclined.
  const std::string tx = openTransaction(*p);
  if (tx.empty()) {
    record("PurchaseFailed", {productId, "PaymentDeclined"});
    if (listener_) listener_->onPurchaseFailed(productId, PurchaseFailure::PaymentDeclined);
    return;
  }
  dialog_ = PurchaseDialog{nextDialog_++, tx, p->id, p->title, p->price, 0};
  record("PurchaseDialog", {p->id, p->price});
  if (World* w = World::current()) w->system<ServicesSystem>();
}

void LocalPurchases::answer(uint64_t id, Answer a) {
  if (!dialog_ || dialog_->id != id) return;
  // The "fail" preference declines only a Buy answer; Cancel stays a plain cancellation.
  finish(a, a == Answer::Buy && prefs().getString(kOutcomeKey, "complete") == "fail");
}

void LocalPurchases::advance(float unscaledSeconds) {
  if (!dialog_) return;
  dialog_->shownFor += unscaledSeconds;
  // Interactive mode waits for answer(). Otherwise the dialog answers itself after kDialogSeconds,
  // and any preference other than "cancel" counts as Buy.
  if (interactive_ || dialog_->shownFor < kDialogSeconds) return;
  const std::string outcome = prefs().getString(kOutcomeKey, "complete");
  if (outcome == "cancel")
    finish(Answer::Cancel, false);
  else
    finish(Answer::Buy, outcome == "fail");
}

// Needs an open dialog; both callers check for one.
void LocalPurchases::finish(Answer a, bool declined) {
  // Copied and cleared before any listener call, so a callback can open the next purchase.
  const PurchaseDialog d = *dialog_;
  dialog_.reset();
  if (a == Answer::Cancel || declined) {
    setState(d.transactionId, declined ? "declined" : "cancelled");
    const PurchaseFailure why =
        declined ? PurchaseFailure::PaymentDeclined : PurchaseFailure::UserCancelled;
    record("PurchaseFailed", {d.productId, purchaseFailureName(why)});
    if (listener_) listener_->onPurchaseFailed(d.productId, why);
    return;
  }
  const std::string receipt = nlohmann::json{
      {"store", "rotorwing-local"},
      {"transactionId", d.transactionId},
      {"productId", d.productId},
      {"price", d.price},
      {"purchasedAt", unixNow()}}.dump();
  // The paid state and its receipt are written in one statement before delivery. If the process
  // dies in between, the next initialize() finds the row and delivers it.
  if (!setState(d.transactionId, "paid", &receipt)) {
    log::error("purchases: {} could not be recorded; nothing was charged", d.transactionId);
    if (listener_) listener_->onPurchaseFailed(d.productId, PurchaseFailure::PaymentDeclined);
    return;
  }
  record("PurchasePaid", {d.productId});
  deliverPaid();
}

// Offers every paid row to the listener, oldest first, including ones it turned down earlier. A
// row leaves the paid state once the listener accepts it, so the same transaction can arrive more
// than once.
void LocalPurchases::deliverPaid() {
  if (!listener_) return;
  std::vector<PurchaseReceipt> paid;
  {
    // The rows are collected first and the statement is closed by this scope, so no query is open
    // while listener code runs and rows are updated.
    Stmt st(ledgerDb(),
            "SELECT tx, product, receipt FROM purchases WHERE state = 'paid'"
            " ORDER BY seq");
    if (!st) return;
    while (sqlite3_step(st.s) == SQLITE_ROW) paid.push_back({st.text(0), st.text(1), st.text(2)});
  }
  for (const PurchaseReceipt& r : paid) {
    // Checked again each round because processPurchase() may detach the listener.
    if (!listener_) return;
    if (listener_->processPurchase(r)) {
      confirm(r.transactionId);
    } else {
      record("PurchasePending", {r.productId});
    }
  }
}

// Compares the receipt with the ledger, not just the id. Only a paid row matches, so call it
// before confirm(), for example from processPurchase(); after that the row is consumed and this
// returns false.
bool LocalPurchases::verify(const PurchaseReceipt& purchase) const {
  Stmt st(ledgerDb(), "SELECT product, receipt FROM purchases WHERE tx = ? AND state = 'paid'");
  if (!st) return false;
  sqlite3_bind_text(st.s, 1, purchase.transactionId.c_str(), -1, SQLITE_TRANSIENT);
  if (sqlite3_step(st.s) != SQLITE_ROW) return false;
  return st.text(0) == purchase.productId && st.text(1) == purchase.receipt &&
         !purchase.receipt.empty();
}

void LocalPurchases::confirm(const std::string& transactionId) {
  if (setState(transactionId, "consumed")) record("PurchaseComplete", {transactionId});
}

std::vector<LocalPurchases::LedgerRow> LocalPurchases::ledger() const {
  std::vector<LedgerRow> out;
  // IFNULL turns the id of a row that was never named into an empty string.
  Stmt st(ledgerDb(), "SELECT IFNULL(tx, ''), product, state, receipt FROM purchases ORDER BY seq");
  if (!st) return out;
  while (sqlite3_step(st.s) == SQLITE_ROW)
    out.push_back({st.text(0), st.text(1), st.text(2), st.text(3)});
  return out;
}

}  // namespace rw
