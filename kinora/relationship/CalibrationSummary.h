#ifndef KINORA_CALIBRATIONSUMMARY_H
#define KINORA_CALIBRATIONSUMMARY_H

#include <vector>

#include "kinora/relationship/IsotonicProbability.h"

/** What the calibration learns from one scored pseudo-pair. */
struct PseudoPairOutcome {
  double stat;           ///< the pair's statistic; NaN when it had no candidate
  bool right;            ///< its best candidate is the true father
  bool fatherPresent;    ///< the true father was among the candidates
  double fatherDeficit;  ///< the true father's window deficit; NaN when he was not a candidate
  int plantedSons;       ///< sons of the father among the candidates
  double motherKey;      ///< the true mother's ParentChildScore key against the child; NaN without shared sites
};

/**
 * Everything the relationship mode takes from its calibration: the
 * thresholds of the calls, the veto on the window deficit, the per-pair
 * probability that the best candidate is the father, and the share of the
 * study's fathers that looks sampled (a diagnostic). Made from the
 * pseudo-pairs' outcomes and the real pairs' statistics, or read back from a
 * calibration file, so that every run reusing the file prints the same
 * header.
 */
struct CalibrationSummary {
  static constexpr double STRICT_PRECISION = 0.95;  ///< cumulative precision of the strict calls
  static constexpr double RELAXED_PROBABILITY = 0.8;
  static constexpr double VETO_QUANTILE = 0.01;  ///< of the simulated true fathers' window deficits
  /**
   * The veto is this multiple of that quantile: real fathers' deficits
   * spread wider than simulated ones (a tenth to a fifth of them fall below
   * the quantile at 1x), while a lucky half-sib's lies several times further out.
   */
  static constexpr double VETO_MARGIN = 2.0;

  /** Where the window veto lies (a multiple of the quantile) and what it does to a call. */
  struct VetoRule {
    double margin;
    bool endsCall;  ///< a pair below the veto is "none"; otherwise it is only never "strict"
  };
  /** Fathers of mother-child pairs (-L). */
  static constexpr VetoRule FATHER_VETO{VETO_MARGIN, false};
  /**
   * Parent pairs (-b -L): a wrong pair (a parent with a relative of the
   * child) lies closer to the true pairs than a lucky half-sib does to
   * fathers; on simulated two-generation studies no true pair fell below
   * 1.5 times the quantile while a few fell below it, and every pair below
   * the veto that reached a threshold was wrong.
   */
  static constexpr VetoRule PARENT_PAIR_VETO{1.5, true};
  static constexpr double MOTHER_QUANTILE = 0.01;  ///< of the simulated true mothers' keys
  /**
   * The mother threshold lies this factor beyond that quantile, away from
   * the true mothers: the lesson of the veto, where real spread was wider
   * than simulated. An unrelated woman stated as the mother lies far beyond.
   */
  static constexpr double MOTHER_MARGIN = 2.0;

  int candidateCount = 0;
  double strict;              ///< NaN: no pair is called strict
  double relaxed;             ///< NaN: no pair is called relaxed
  double veto;                ///< NaN: no veto
  bool vetoEndsCall = false;  ///< VetoRule::endsCall of the rule the veto was set by
  double motherThreshold;     ///< a stated mother whose key is below it is doubtful; NaN: none is
  double meanPlantedSons;
  double sampledShare;  ///< estimated from the real statistics; NaN without them
  IsotonicProbability probability;

  CalibrationSummary();
  /**
   * @param realStats  the statistics of the real pairs the calibration was made for
   * @param vetoRule   where the veto lies and what it does
   */
  CalibrationSummary(const std::vector<PseudoPairOutcome>& outcomes, int candidateCount,
                     const std::vector<double>& realStats, const VetoRule& vetoRule = FATHER_VETO);

  /** @return p_father of a pair's statistic. */
  double pFather(double stat) const { return probability.probability(stat); }
  /** @return whether a stated mother's key against her child makes her doubtful; never for a NaN key. */
  bool doubtfulMother(double motherKey) const { return motherKey < motherThreshold; }
  /**
   * @return "strict", "relaxed" or "none"; a deficit below the veto is
   *         "none" when vetoEndsCall, else never strict, and neither is a
   *         doubtful mother
   */
  const char* call(double stat, double deficit, double motherKey) const;
};

#endif
