/*
 * Draws simulated loci for a pair's usable candidates and scores them, either on the calling
 * thread alone (runInOrder) or as a pipeline (run), where task 0 draws into a ring of slots and
 * the other tasks score from it. The slot ring, the two results kept by replicate parity and their
 * scored counts are shared state, guarded by mutex and signalled through changed. A slot goes from
 * FREE to SCORING while it is reserved for drawing, then to DRAWN, then to SCORING while it is
 * scored, and back to FREE. Both paths call the generator in the same candidate, locus and entry
 * order, so one seed gives the same replicates either way.
 */
#include "kinora/father/ReplicatePipeline.h"

#include <gsl/gsl_randist.h>

#include <cmath>

#include "KESTO/InternalError.h"
#include "kinora/scoring/SiteScoreBatch.h"

// Only references are kept, so scorer, population, candidates and average must outlive the
// pipeline.
ReplicatePipeline::ReplicatePipeline(const JointScorer& scorer, const Population& population,
                                     const std::vector<int>& candidates, const Locus* mother, const Locus* child,
                                     int numSites, bool useMotherMissing, const Individual& average, float scale)
    : scorer(scorer),
      population(population),
      candidates(candidates),
      mother(mother),
      child(child),
      numSites(numSites),
      useMotherMissing(useMotherMissing),
      average(average),
      scale(scale),
      scoredCount{0, 0},
      drawingDone(false) {}

int ReplicatePipeline::drawLoci(const Locus* mother, const Locus* child, const Individual& candidate,
                                const Individual& average, int numSites, bool useMotherMissing, float scale,
                                gsl_rng* generator, float* out) {
  const Locus* loci = candidate.getGenotype().data();
  const KESTO::Vector<int>& depths = candidate.getDepth();
  const Genotype& averageLoci = average.getGenotype();
  int drawn = 0;
  // out needs room for three floats per usable locus. The site filter is the same isUsableSite
  // test that scoreDrawn applies, so the two walk the packed entries in step.
  for (int j = 0; j < numSites; ++j) {
    if (!JointScorer::isUsableSite(mother[j], child[j], loci[j], useMotherMissing)) continue;
    float sum = 0.0f;
    for (int k = 0; k < 3; ++k) {
      // Example: depth 10, scale 0.5 and average entry 0.2 give the shape (10 * 0.5) * 0.2 = 1.0.
      // hasDrawableShapes checks the same gammaShape, so the rounded shape it checks is the one
      // drawn here.
      float shape = gammaShape(depths[j], scale, averageLoci[j][k]);
      if (!isDrawable(shape)) INTERNAL_ERROR("kinora");
      float draw = static_cast<float>(gsl_ran_gamma(generator, static_cast<double>(shape), 1.0));
      out[k] = draw;
      sum += draw;
    }
    // Dividing three independent gamma draws by their sum gives one Dirichlet draw, so the locus's
    // three entries sum to one.
    for (int k = 0; k < 3; ++k) out[k] = out[k] / sum;
    out += 3;
    ++drawn;
  }
  return drawn;
}

void ReplicatePipeline::run(int count, gsl_rng* generator, KESTO::WorkerPool& pool,
                            const std::function<void(int, const Result&)>& finish) {
  // A count of zero or less returns without calling finish.
  if (count <= 0) return;
  int numCandidates = static_cast<int>(candidates.size());
  // There are two slots per pool thread, each sized for every locus, which is the most a candidate
  // can have usable.
  slots.assign(2 * pool.size(), Slot());
  for (Slot& slot : slots) slot.entries.resize(3 * static_cast<size_t>(numSites));
  // scores and lociUsed are sized once here and later only overwritten, so the Result reference
  // that scoreSlot holds while unlocked stays valid.
  for (Result& result : results) {
    result.scores.assign(numCandidates, 0.0f);
    result.lociUsed.assign(numCandidates, 0);
  }
  // Cleared so that a repeated run starts with no scored candidates and no end signal.
  scoredCount[0] = scoredCount[1] = 0;
  drawingDone = false;
  // Task 0 draws; every other thread scores.
  pool.forEach(pool.size(), [&](int task) {
    if (task == 0)
      produce(count, generator, finish);
    else
      consume();
  });
}

void ReplicatePipeline::runInOrder(int count, gsl_rng* generator,
                                   const std::function<void(int, const Result&)>& finish) const {
  int numCandidates = static_cast<int>(candidates.size());
  // One Result is reused for every replicate, so finish sees it overwritten by the next replicate
  // and must copy whatever it keeps.
  Result result;
  result.scores.assign(numCandidates, 0.0f);
  result.lociUsed.assign(numCandidates, 0);
  std::vector<float> entries(3 * static_cast<size_t>(numSites));
  for (int r = 0; r < count; ++r) {
    // Each candidate is drawn and then scored at once, which keeps the generator calls in
    // produce's order.
    for (int k = 0; k < numCandidates; ++k) {
      const Individual& candidate = *population[candidates[k]];
      drawLoci(mother, child, candidate, average, numSites, useMotherMissing, scale, generator, entries.data());
      result.scores[k] = scoreDrawn(candidate, entries.data(), result.lociUsed[k]);
    }
    finish(r, result);
  }
}

void ReplicatePipeline::produce(int count, gsl_rng* generator, const std::function<void(int, const Result&)>& finish) {
  // The lock is held except while a slot is drawn and while finish runs, so no other thread reads
  // a half-drawn slot.
  std::unique_lock<std::mutex> lock(mutex);
  try {
    int numCandidates = static_cast<int>(candidates.size());
    for (int r = 0; r < count; ++r) {
      for (int k = 0; k < numCandidates; ++k) {
        Slot* slot = nullptr;
        // With no free slot the producer scores a drawn slot itself. It waits only when every slot
        // is being drawn or scored elsewhere.
        while (true) {
          for (Slot& s : slots)
            if (s.state == FREE) {
              slot = &s;
              break;
            }
          if (slot) break;
          Slot* drawn = findDrawn();
          if (drawn)
            scoreSlot(lock, *drawn);
          else
            changed.wait(lock);
        }
        slot->state = SCORING;  // reserved while it is drawn
        lock.unlock();
        drawLoci(mother, child, *population[candidates[k]], average, numSites, useMotherMissing, scale, generator,
                 slot->entries.data());
        lock.lock();
        slot->state = DRAWN;
        slot->replicate = r;
        slot->candidate = k;
        // One new slot needs only one waiting consumer woken.
        changed.notify_one();
      }
      // Replicate r - 1 is finished only after all of r is drawn, so consumers score r while
      // finish runs. Its result row is then reused by r + 1, which is why its count is reset here.
      // With count 3 the order is: draw 0; draw 1, finish 0; draw 2, finish 1; await 2, finish 2.
      if (r > 0) {
        awaitReplicate(lock, r - 1);
        lock.unlock();
        finish(r - 1, results[(r - 1) % 2]);
        lock.lock();
        scoredCount[(r - 1) % 2] = 0;
      }
    }
    // drawingDone is set only after the last replicate is fully scored, so consumers keep scoring
    // until then and return afterwards.
    awaitReplicate(lock, count - 1);
    drawingDone = true;
    changed.notify_all();
    lock.unlock();
    finish(count - 1, results[(count - 1) % 2]);
  } catch (...) {
    // drawLoci or finish may throw while the lock is released, hence the relock. Freeing the DRAWN
    // slots and setting drawingDone lets the consumers finish the slots they hold and return
    // rather than wait.
    if (!lock.owns_lock()) lock.lock();
    drawingDone = true;
    for (Slot& slot : slots)
      if (slot.state == DRAWN) slot.state = FREE;
    changed.notify_all();
    throw;
  }
}

void ReplicatePipeline::consume() {
  std::unique_lock<std::mutex> lock(mutex);
  while (true) {
    Slot* drawn = findDrawn();
    if (drawn) {
      scoreSlot(lock, *drawn);
      continue;
    }
    // This is checked after findDrawn, so every slot drawn before the end is scored before a
    // consumer leaves.
    if (drawingDone) return;
    changed.wait(lock);
  }
}

ReplicatePipeline::Slot* ReplicatePipeline::findDrawn() {
  for (Slot& slot : slots)
    if (slot.state == DRAWN) return &slot;
  return nullptr;
}

void ReplicatePipeline::scoreSlot(std::unique_lock<std::mutex>& lock, Slot& slot) {
  // Marking the slot SCORING under the lock stops findDrawn from offering it to another thread.
  slot.state = SCORING;
  int k = slot.candidate;
  Result& result = results[slot.replicate % 2];
  // The costly scoring runs unlocked, so several threads score at once.
  lock.unlock();
  int used = 0;
  float score = scoreDrawn(*population[candidates[k]], slot.entries.data(), used);
  lock.lock();
  result.scores[k] = score;
  result.lociUsed[k] = used;
  // This wakes both the producer, which may be waiting for a free slot or a finished replicate,
  // and any idle consumers.
  ++scoredCount[slot.replicate % 2];
  slot.state = FREE;
  changed.notify_all();
}

void ReplicatePipeline::awaitReplicate(std::unique_lock<std::mutex>& lock, int replicate) {
  int numCandidates = static_cast<int>(candidates.size());
  // The producer scores while it waits, so it does not depend on a consumer being free.
  while (scoredCount[replicate % 2] < numCandidates) {
    Slot* drawn = findDrawn();
    if (drawn)
      scoreSlot(lock, *drawn);
    else
      changed.wait(lock);
  }
}

float ReplicatePipeline::scoreDrawn(const Individual& candidate, const float* entries, int& lociUsed) const {
  const Locus* loci = candidate.getGenotype().data();
  lociUsed = 0;
  float total = 0.0f;
  SiteScoreBatch batch;
  for (int j = 0; j < numSites; ++j) {
    // This is the same filter as in drawLoci, so entries advances over exactly the packed loci.
    if (!JointScorer::isUsableSite(mother[j], child[j], loci[j], useMotherMissing)) continue;
    const float father[3] = {std::log(entries[0]), std::log(entries[1]), std::log(entries[2])};
    entries += 3;
    // A zero first entry gives log 0, which is minus infinity. The locus then counts as missing,
    // and its three entries have already been passed.
    if (!std::isfinite(father[0])) continue;
    ++lociUsed;
    scorer.termsAt(j, mother[j], father, child[j], batch.nextTerms());
    // When add() returns true, the batch's terms are folded into total. The call after the loop
    // folds whatever remains.
    if (batch.add()) total = batch.addTo(total);
  }
  total = batch.addTo(total);
  // With no locus used, this divides by zero and the score is not finite, so rankReplicate leaves
  // that candidate out of the hits.
  return total / static_cast<float>(lociUsed);
}
