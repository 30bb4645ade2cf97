symulacje_dialogue_fuzzer(gielda gielda/gielda.cpp)
