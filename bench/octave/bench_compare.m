% S = bench_compare (S, key, label, fmod, fpeer, nout, runs, goal): one
% benchmark line, the module call FMOD against its peer FPEER, each asked
% for NOUT results (the same work on both sides). In memory mode it
% measures both calls' peak extra memory (bench_peak_mb) under KEY; in time
% mode it prints the median times of RUNS calls each, the ratio peer/module,
% the GOAL for that ratio with "met" or "missed" (GOAL empty: none), and the
% memory figures. The times are kept in S.times.(key) = [module, peer].
% S = bench_compare (..., goal, pids): FMOD's memory is that of this process
% and of the processes PIDS (the workers it uses), see bench_peak_mb.
% FPEER may be a number instead: the peer's time in seconds, measured in
% another process (a peer child of bench_children); it is then not called.
function S = bench_compare (S, key, label, fmod, fpeer, nout, runs, goal, pids)
  if (nargin < 9), pids = []; end
  if (strcmp (S.mode, "memory"))
    if (isnumeric (fpeer))
      S.mem.(key) = [bench_peak_mb(fmod, nout, pids), NaN];
    else
      S.mem.(key) = [bench_peak_mb(fmod, nout, pids), bench_peak_mb(fpeer, nout)];
    end
    return;
  end
  t_mod = bench_time (fmod, nout, runs);
  if (isnumeric (fpeer))
    t_peer = fpeer;
  else
    t_peer = bench_time (fpeer, nout, runs);
  end
  S.times.(key) = [t_mod, t_peer];
  ratio = t_peer / t_mod;
  if (isempty (goal))
    verdict = "no goal";
  elseif (ratio >= goal)
    verdict = sprintf ("goal >= %g: met", goal);
  else
    verdict = sprintf ("goal >= %g: missed", goal);
  end
  if (isfield (S.mem, key))
    mem = sprintf ("peak extra %8.1f MB vs %8.1f MB", S.mem.(key)(1), S.mem.(key)(2));
  else
    mem = "peak extra: not measured";
  end
  printf ("  %-42s %9.2f ms  peer %9.2f ms  %6.2fx  %-19s  %s\n", label, 1e3 * t_mod, ...
          1e3 * t_peer, ratio, verdict, mem);
  fflush (stdout);
end
