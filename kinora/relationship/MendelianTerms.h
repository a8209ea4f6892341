#ifndef KINORA_MENDELIANTERMS_H
#define KINORA_MENDELIANTERMS_H

/**
 * The pieces every relationship law is built from, at one ALT allele
 * frequency q, in double precision: the founder law pi(g) =
 * ((1-q)^2, 2q(1-q), q^2), Mendel's T(c | a, b) and Tr(x | y), the law of an
 * offspring x of a parent y with a random mate.
 */
struct MendelianTerms {
  double transmission[3][3][3];  ///< T(c | a, b) at [a][b][c]
  double pi[3];
  double randomMate[3][3];  ///< Tr(x | y) at [x][y]

  explicit MendelianTerms(double q);
};

#endif
