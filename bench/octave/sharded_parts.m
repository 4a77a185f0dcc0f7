% [parts, t, text] = sharded_parts (Sh, fn, nout, runs): runs fn (a call of
% nanomex_sharded on the data set Sh, with nout results) RUNS times and
% returns the medians of the parts the layer times in Sh.timing after each
% call (a struct of seconds: check, send, wait, receive, combine, total;
% empty where the layer keeps no such record), the median of the whole
% call as the caller's clock sees it (t, seconds), and the parts as one
% line of milliseconds (or a word that the layer does not time them).
function [parts, t, text] = sharded_parts (Sh, fn, nout, runs)
  names = {"check", "send", "wait", "receive", "combine", "total"};
  ts = zeros (1, runs);
  p = NaN (numel (names), runs);
  have = true;
  for r = 1:runs
    t0 = tic ();
    out = bench_call (fn, nout);
    ts(r) = toc (t0);
    out = [];
    if (have)
      tm = last_timing (Sh);
      have = ! isempty (tm);
      for k = 1:numel (names)
        if (have && isfield (tm, names{k}) && isnumeric (tm.(names{k})) && isscalar (tm.(names{k})))
          p(k, r) = tm.(names{k});
        end
      end
    end
  end
  t = median (ts);
  parts = [];
  text = "parts: not available in this layer (no S.timing)";
  if (have)
    m = median (p, 2);
    parts = cell2struct (num2cell (m), names, 1);
    text = sprintf ("parts, medians of %d:", runs);
    for k = 1:numel (names)
      text = [text sprintf(" %s %.2f", names{k}, 1e3 * m(k))];
    end
    text = [text " ms"];
  end
end

function tm = last_timing (Sh)
  % The layer's record of its last call, where it keeps one (a layer
  % without it has no such property, or one without the parts).
  tm = [];
  try
    tm = Sh.timing;
  catch
  end
  if (! isstruct (tm) || ! isscalar (tm) || ! isfield (tm, "total"))
    tm = [];
  end
end
