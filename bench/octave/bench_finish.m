% bench_finish (S): in memory mode, keeps the figures for the timing runs;
% in peer mode, the peers' times (S.peer).
function bench_finish (S)
  if (strcmp (S.mode, "memory"))
    mem = S.mem;
    save ("-text", S.file, "mem");
  elseif (strcmp (S.mode, "peer") && ! isempty (S.peerfile))
    peer = S.peer;
    save ("-text", S.peerfile, "peer");
  end
end
