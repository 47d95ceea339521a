/*
 * Returns the edition number that the build passes in as FEEDERBENCH_EDITION.
 */
#include "product/BuildEdition.h"

#ifndef FEEDERBENCH_EDITION
#error "FEEDERBENCH_EDITION must be defined for this file"
#endif

int buildEditionCode() {
  return FEEDERBENCH_EDITION;
}
