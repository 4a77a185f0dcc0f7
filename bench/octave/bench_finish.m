% bench_finish (S): in memory mode, keeps the figures for the timing runs.
function bench_finish (S)
  if (strcmp (S.mode, "memory"))
    mem = S.mem;
    save ("-text", S.file, "mem");
  end
end
