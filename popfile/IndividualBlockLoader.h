#ifndef POPFILE_INDIVIDUALBLOCKLOADER_H
#define POPFILE_INDIVIDUALBLOCKLOADER_H

#include "model/Population.h"
#include "popfile/LineBlockReader.h"

/**
 * Reads the individual lines of a population file block by block and adds
 * the individuals to a population in file order. With more than one thread,
 * blocks are parsed at once on worker threads while this thread reads the
 * next blocks and adds the parsed ones in order; the population and the
 * first error in file order are the same for every thread count.
 */
class IndividualBlockLoader {
public:
  /** @param threads parsing threads; 1 (or less) parses in the calling thread */
  explicit IndividualBlockLoader(int threads) : threads(threads < 1 ? 1 : threads) {}

  /**
   * Adds the individual of every line of blocks that begins "individual".
   * On an error, the individuals of the lines ahead of it stay in population
   * and the error is rethrown; no other individual is kept.
   */
  void load(LineBlockReader& blocks, Population& population) const;

private:
  void loadInThisThread(LineBlockReader& blocks, Population& population) const;
  void loadOnWorkers(LineBlockReader& blocks, Population& population) const;

  int threads;
};

#endif
