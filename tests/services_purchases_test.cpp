// Gold packs: the local store's ledger and dialog, the Purchaser's verified and once-only
// grant, outcomes through the simulator, the gold exchange, and kills right after a purchase.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <thread>

#include "engine/services/LocalServices.h"
#include "engine/services/ServicesLog.h"
#include "engine/store/Prefs.h"
#include "game/frontend/ProfileKeys.h"
#include "game/services/Purchaser.h"
#include "tests/paths.h"
#include "tests/services_fixture.h"
#include "tests/sim_run.h"

extern char** environ;

namespace {

using nlohmann::json;

class PurchaseTest : public ServicesFixture {
 protected:
  Purchaser* makePurchaser() {
    Purchaser* p = world_->createObject("Services")->addComponent<Purchaser>();
    world_->frame(kFrame);  // start step: initialises the store
    return p;
  }
  void run(double seconds) {
    for (int i = 0, n = static_cast<int>(seconds / kFrame + 0.5); i < n; ++i) world_->frame(kFrame);
  }
  static std::vector<std::string> states() {
    std::vector<std::string> v;
    for (const auto& r : rw::localPurchases()->ledger()) v.push_back(r.productId + ":" + r.state);
    return v;
  }
};

TEST_F(PurchaseTest, OnlyAVerifiedReceiptGrantsAndOnlyOnce) {
  Purchaser* p = makePurchaser();
  ASSERT_TRUE(p->IsInitialized());
  // A receipt the store never issued, and a real transaction id with a doctored product.
  EXPECT_FALSE(p->processPurchase({"local-00000001", "buy_2500_coin", "{}"}));
  p->Buy_gold_150();
  run(rw::LocalPurchases::kDialogSeconds + 0.1);
  EXPECT_EQ(rw::prefs().getInt(keys::gold), 150);
  const auto row = rw::localPurchases()->ledger().at(0);
  EXPECT_EQ(row.state, "consumed");
  EXPECT_FALSE(p->processPurchase({row.transactionId, "buy_2500_coin", row.receipt}));
  EXPECT_TRUE(rw::prefs().hasKey(keys::grantedPurchaseKey(row.transactionId)));
  EXPECT_EQ(rw::prefs().getInt(keys::gold), 150);
}

TEST_F(PurchaseTest, APaidPurchaseNotYetGrantedIsDeliveredAtTheNextStart) {
  {
    Purchaser* p = makePurchaser();
    p->Buy_gold_500();
    // The game goes before the dialog is paid... then the store is paid with nobody to tell.
    rw::Services::purchases().detach(p);
    run(rw::LocalPurchases::kDialogSeconds + 0.1);
    EXPECT_EQ(states(), std::vector<std::string>{"buy_500_coin:paid"});
    EXPECT_EQ(rw::prefs().getInt(keys::gold), 0);
  }
  world_ = std::make_unique<rw::World>();
  rw::Services::resetToLocal();
  makePurchaser();
  EXPECT_EQ(rw::prefs().getInt(keys::gold), 500);
  EXPECT_EQ(states(), std::vector<std::string>{"buy_500_coin:consumed"});
}

TEST_F(PurchaseTest, BuyingBeforeTheStoreStartsOrAnUnknownProductGrantsNothing) {
  Purchaser* p = world_->createObject("Services")->addComponent<Purchaser>();
  p->Buy_gold_500();  // before its start step: not initialised
  run(0.1);
  p->BuyProductID("buy_9999_coin");
  run(rw::LocalPurchases::kDialogSeconds + 0.1);
  EXPECT_EQ(rw::localPurchases()->dialog(), nullptr);
  EXPECT_TRUE(states().empty());
  EXPECT_EQ(rw::prefs().getInt(keys::gold), 0);
}

// [SECTION] Through the simulator

TEST(PurchaseSim, CompletedCancelledAndFailedPurchases) {
  struct Case {
    const char* outcome;
    json gold;
    const char* label;
  };
  for (const Case& c : {Case{"complete", 1800, "1,800"}, Case{"cancel", nullptr, "0"},
                        Case{"fail", nullptr, "0"}}) {
    SCOPED_TRACE(c.outcome);
    const rwtest::SimResult r = rwtest::runSimulator(
        std::string("--scene 1 --seconds 2.1 --watch services --pref purchaseOutcome=s:") +
        c.outcome + " --script " + rwtest::fixturePath("store_gold.script"));
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.at(1, "pref:gold"), nullptr);  // nothing before the dialog is answered
    EXPECT_EQ(r.at(2, "pref:gold"), c.gold);
    EXPECT_EQ(r.at(2, "ui:Canvas/UpperbarPnl/Currency/TotalGoldInUpperBarTxt.text"), c.label);
    std::vector<std::string> calls;
    for (const json& s : r.services)
      if (s["service"] == "purchases" && s["call"] != "InitializePurchasing")
        calls.push_back(s["call"]);
    const std::vector<std::string> complete = {"BuyProductID", "PurchaseDialog", "PurchasePaid",
                                               "ProcessPurchase", "PurchaseComplete"};
    const std::vector<std::string> failed = {"BuyProductID", "PurchaseDialog", "PurchaseFailed"};
    EXPECT_EQ(calls, std::string(c.outcome) == "complete" ? complete : failed);
  }
}

// The way a player arrives: the loader's services are kept, so the menu's own copy of them goes;
// the store must still be there to sell a pack.
TEST(PurchaseSim, GoldPackSellsAfterTheLoader) {
  const rwtest::SimResult r = rwtest::runSimulator(
      "--seconds 9 --pref purchaseOutcome=s:complete",
      rwtest::withScript("6.5 menu 7\n6.6 call MainMenuManagerNew.BuyGoldPack 0\n"
                         "8.5 dump pref:gold\n"));
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.at(8.5, "pref:gold"), 50);
}

TEST(PurchaseSim, ExchangeNeedsTheGoldItCosts) {
  for (const int gold : {39, 40}) {
    SCOPED_TRACE(gold);
    const rwtest::SimResult r =
        rwtest::runSimulator("--scene 1 --seconds 1 --pref gold=" + std::to_string(gold) +
                             " --script " + rwtest::fixturePath("store_exchange.script"));
    EXPECT_EQ(r.at(0.8, "pref:gold"), gold == 40 ? 0 : 39);
    EXPECT_EQ(r.at(0.8, "pref:dollor"), gold == 40 ? 215000 : 5000);
  }
}

// The simulator killed the moment a grant or a purchase shows, and a little later, never loses
// the gold or the helicopter paid for, nor grants anything twice.
TEST(PurchaseSim, AKillRightAfterAPurchaseLosesNothing) {
  const std::filesystem::path script = rwtest::detail::scratch("kill.script");
  {
    std::FILE* f = std::fopen(script.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(
        "0.3 menu 7\n0.4 call MainMenuManagerNew.BuyGoldPack 6\n"
        "1.6 menu 15\n1.7 menu 6\n1.8 menu 801\n1.9 menu 35\n",
        f);
    std::fclose(f);
  }
  std::mt19937 rng(20261225);
  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE(round);
    rwtest::TempDir profile("kill");
    // Alternate the moment: the gold grant, then the helicopter purchase.
    const std::string trigger = round % 2 == 0 ? "\"pref:gold\"" : "\"pref:1isLocked\"";
    const std::string sim = rwtest::simPath();
    std::vector<std::string> args = {sim,
                                     "--profile",
                                     profile.path().string(),
                                     "--scene",
                                     "1",
                                     "--seconds",
                                     "3",
                                     "--pref",
                                     "dollor=25000",
                                     "--watch",
                                     "pref:gold",
                                     "--watch",
                                     "pref:1isLocked",
                                     "--script",
                                     script.string()};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, sim.c_str(), &fa, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&fa);
    close(out[1]);
    std::FILE* in = fdopen(out[0], "r");
    char line[4096];
    bool seen = false;
    while (std::fgets(line, sizeof line, in)) {
      const std::string l = line;
      if (l.find(trigger) == std::string::npos) continue;
      if (l.find("null") != std::string::npos || l.find("\"yes\"") != std::string::npos) continue;
      seen = true;
      std::this_thread::sleep_for(
          std::chrono::microseconds(std::uniform_int_distribution<int>(0, 3000)(rng)));
      kill(pid, SIGKILL);
      break;
    }
    std::fclose(in);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(seen) << "the run ended before " << trigger;
    // The next start: the store delivers anything paid and not yet granted.
    const rwtest::SimResult after = rwtest::runSimulator(
        "--scene 1 --seconds 0.5 --dump pref:gold --dump pref:1isLocked --dump pref:dollor",
        rwtest::onProfile(profile.path()));
    ASSERT_EQ(after.status, 0);
    EXPECT_EQ(after.at(0.5, "pref:gold"), 1800);
    const json lock = after.at(0.5, "pref:1isLocked");
    const json cash = after.at(0.5, "pref:dollor");
    if (round % 2 == 1) {
      EXPECT_EQ(lock, "no");
      EXPECT_EQ(cash, 0);
    } else {
      // Killed before the helicopter purchase, or after it: never paid without the helicopter.
      EXPECT_TRUE((lock == "yes" && cash == 25000) || (lock == "no" && cash == 0)) << lock << cash;
    }
  }
  std::filesystem::remove(script);
}

}  // namespace
