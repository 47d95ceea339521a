// A well-formed plugin that lacks DS_Entry: the manager must leave it out.

extern "C" int FbNotADataSource() {
  return 42;
}
