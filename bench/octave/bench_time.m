% t = bench_time (fn, nout, runs): the median of RUNS timings, in seconds,
% of a call of fn with nout results (see bench_call).
function t = bench_time (fn, nout, runs)
  ts = zeros (1, runs);
  for r = 1:runs
    tic;
    out = bench_call (fn, nout);
    ts(r) = toc;
    out = [];
  end
  t = median (ts);
end
