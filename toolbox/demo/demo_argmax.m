function k = demo_argmax(scores)
%DEMO_ARGMAX  Row of the largest entry of every column: the predicted class.
[~, k] = max(scores, [], 1);
end
